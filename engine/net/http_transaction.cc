#include "engine/net/http_transaction.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "engine/net/openssl_tls_config.h"
#include "engine/net/server_chain_check.h"

namespace net {

namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool HasHeader(const HttpRequestInfo& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return true;
  }
  return false;
}

long AuthBitsForScheme(std::string_view scheme) {
  if (scheme == "basic")
    return CURLAUTH_BASIC;
  if (scheme == "digest")
    return CURLAUTH_DIGEST;
  if (scheme == "ntlm")
    return CURLAUTH_NTLM;
  if (scheme == "negotiate")
    return CURLAUTH_NEGOTIATE;
  return CURLAUTH_NONE;
}

int NetErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERR_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERR_CONNECTION_REFUSED;
    case CURLE_OPERATION_TIMEDOUT:
      return ERR_TIMED_OUT;
    case CURLE_PEER_FAILED_VERIFICATION:
      return ERR_CERT_AUTHORITY_INVALID;
    case CURLE_SSL_CONNECT_ERROR:
      return ERR_SSL_PROTOCOL_ERROR;
    case CURLE_GOT_NOTHING:
      return ERR_EMPTY_RESPONSE;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERR_CONNECTION_RESET;
    case CURLE_PARTIAL_FILE:
      return ERR_CONTENT_LENGTH_MISMATCH;
    case CURLE_URL_MALFORMAT:
      return ERR_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERR_DISALLOWED_URL_SCHEME;
    case CURLE_WEIRD_SERVER_REPLY:
      return ERR_INVALID_HTTP_RESPONSE;
    default:
      return ERR_FAILED;
  }
}

// How a server's refusal of the client certificate it was shown reaches the transport: an alert
// during the handshake, or (TLS 1.3, where the client finishes first) on the first read.
bool IsHandshakeRefusal(CURLcode code) {
  return code == CURLE_SSL_CONNECT_ERROR || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
         code == CURLE_SSL_CERTPROBLEM || code == CURLE_GOT_NOTHING;
}

// The transport's numbers for OpenSSL's version range.
long TransportTlsVersion(const OpenSslTlsConfig& config) {
  const long lowest =
      config.min_version == TLS1_2_VERSION ? CURL_SSLVERSION_TLSv1_2 : CURL_SSLVERSION_TLSv1_3;
  const long highest = config.max_version == TLS1_2_VERSION ? CURL_SSLVERSION_MAX_TLSv1_2
                                                            : CURL_SSLVERSION_MAX_TLSv1_3;
  return lowest | highest;
}

// The transport's read size for a body streamed to its consumer.
constexpr long kStreamedChunkBytes = 256 * 1024;

// "HTTP/1.1 200 OK" -> 1.1, "HTTP/2 200" -> 2.0; 0.0 for what is no version.
HttpVersion ParseHttpVersion(std::string_view status_line) {
  constexpr std::string_view kPrefix = "HTTP/";
  const std::string_view rest = status_line.substr(kPrefix.size());
  if (rest.empty() || rest[0] < '0' || rest[0] > '9')
    return HttpVersion();
  const uint16_t major = static_cast<uint16_t>(rest[0] - '0');
  if (rest.size() >= 3 && rest[1] == '.' && rest[2] >= '0' && rest[2] <= '9')
    return HttpVersion(major, static_cast<uint16_t>(rest[2] - '0'));
  return HttpVersion(major, 0);
}

// Wipes a copy of a secret before its memory goes back to the allocator.
void Wipe(std::string* secret) {
  if (!secret->empty())
    OPENSSL_cleanse(secret->data(), secret->size());
  secret->clear();
}

void Wipe(std::optional<HttpAuthAnswer>* answer) {
  if (!*answer)
    return;
  std::u16string& password = (*answer)->credentials.password;
  if (!password.empty())
    OPENSSL_cleanse(password.data(), password.size() * sizeof(char16_t));
  answer->reset();
}

// One transaction on the network thread: the easy handle with everything it points at.
class Transfer {
 public:
  Transfer(HttpRequestInfo request,
           HttpTransactionCallback done,
           std::shared_ptr<base::SequencedTaskRunner> reply_runner)
      : request_(std::move(request)),
        done_(std::move(done)),
        reply_runner_(std::move(reply_runner)) {}

  CURL* handle() const { return handle_.get(); }
  bool IsCancelled() const { return request_.canceler && request_.canceler->IsCancelled(); }

  // OK, or the error to answer with when the transport refused an option it needs or the
  // request's TLS configuration leaves nothing to connect with.
  int Configure();
  void Finish(CURLcode code);
  // Answers `net_error` without a transfer.
  void Refuse(int net_error);
  // Lets a transfer that waits for its bodies go on once they allow it (or it was cancelled).
  void MaybeResume();

 private:
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static size_t OnUploadRead(char* buffer, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self);
  static CURLcode OnSslContext(CURL* handle, void* ssl_context, void* self);
  static int VerifyServerChain(X509_STORE_CTX* store, void* self);
  static int OnClientCertificateRequested(SSL* ssl, void* self);

  void SetCredentials(const HttpAuthAnswer& answer, bool proxy);
  int CheckChain(X509_STORE_CTX* store);
  int ShowClientCertificate(SSL* ssl);
  std::string HostAndPort() const;
  void Reply(HttpTransactionResult result);
  // Whether the final response's body streams; decided at its first byte.
  bool StreamsBody();
  template <typename Argument>
  void Post(const base::RepeatingCallback<void(Argument)>& callback, std::decay_t<Argument> value);

  HttpRequestInfo request_;
  HttpTransactionCallback done_;
  std::shared_ptr<base::SequencedTaskRunner> reply_runner_;
  // Declared before the handle that points at it, so that it goes after it.
  std::unique_ptr<curl_slist, HeaderListDeleter> header_list_;
  std::unique_ptr<CURL, EasyDeleter> handle_;
  HttpTransactionResult result_;
  bool body_too_large_ = false;
  std::optional<bool> streams_body_;
  int cert_error_ = OK;
  X509CertificateRef server_certificate_;
  // The server asked for a client certificate and the request had no choice for it.
  std::optional<SSLCertRequestInfo> client_cert_request_;
  // The server asked and was shown the request's choice.
  bool showed_client_certificate_ = false;
  // The transport holds the transfer's receiving or sending back (streamed_body.h).
  bool receive_paused_ = false;
  bool send_paused_ = false;
  // The streamed body's error, which ends the transaction.
  int upload_error_ = OK;
};

int Transfer::Configure() {
  handle_.reset(curl_easy_init());
  if (!handle_)
    return ERR_FAILED;
  CURL* handle = handle_.get();
  const std::string href = request_.url.href();
  bool ok = curl_easy_setopt(handle, CURLOPT_URL, href.c_str()) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kTransferStallSeconds) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnBody) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_WRITEDATA, this) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::OnHeaderLine) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_HEADERDATA, this) == CURLE_OK;
  ok &= curl_easy_setopt(handle, CURLOPT_PRIVATE, this) == CURLE_OK;
  // A streamed body goes over in fewer, larger chunks: each one costs its consumer a task.
  if (!request_.on_body_chunk.is_null())
    ok &= curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kStreamedChunkBytes) == CURLE_OK;
  if (request_.canceler) {
    ok &= curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this) == CURLE_OK;
  }
  if (request_.proxy_uri) {
    // Ours decides alone: the environment's exclusions must not send a chosen proxy's load
    // direct.
    ok &= curl_easy_setopt(handle, CURLOPT_PROXY, request_.proxy_uri->c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_NOPROXY, "") == CURLE_OK;
  }
  if (request_.url.SchemeIs(url::kHttpsScheme)) {
    // The chain is judged by our verifier inside the handshake (OnSslContext); the transport's
    // own check would only repeat it with other roots. Host names are checked there too.
    ok &= curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &Transfer::OnSslContext) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, this) == CURLE_OK;
    // Given as the transport's own options, which it compares before it reuses a connection or a
    // TLS session: one made under another configuration is never picked.
    const std::optional<OpenSslTlsConfig> tls = OpenSslTlsConfigFor(request_.tls_config);
    if (!tls)
      return ERR_SSL_VERSION_OR_CIPHER_MISMATCH;
    ok &= curl_easy_setopt(handle, CURLOPT_SSLVERSION, TransportTlsVersion(*tls)) == CURLE_OK;
    if (!tls->cipher_list.empty())
      ok &= curl_easy_setopt(handle, CURLOPT_SSL_CIPHER_LIST, tls->cipher_list.c_str()) == CURLE_OK;
    if (!tls->tls13_ciphersuites.empty()) {
      ok &= curl_easy_setopt(handle, CURLOPT_TLS13_CIPHERS, tls->tls13_ciphersuites.c_str()) ==
            CURLE_OK;
    }
    if (request_.client_certificate) {
      // A connection or a resumed session made with one choice must not carry a transaction
      // made with another (or with none): the server would see the wrong identity.
      ok &= curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK;
      ok &= curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
      ok &= curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L) == CURLE_OK;
    }
  }

  if (request_.streamed_body) {
    ok &= curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request_.method.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_READFUNCTION, &Transfer::OnUploadRead) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_READDATA, this) == CURLE_OK;
  } else if (request_.method == "HEAD") {
    ok &= curl_easy_setopt(handle, CURLOPT_NOBODY, 1L) == CURLE_OK;
  } else if (request_.method != "GET" || !request_.body.empty()) {
    ok &= curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request_.method.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(request_.body.size())) == CURLE_OK;
    ok &= curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request_.body.data()) == CURLE_OK;
  }

  curl_slist* list = nullptr;
  for (const auto& [name, value] : request_.headers)
    list = curl_slist_append(list, (name + ": " + value).c_str());
  // The transport would add these on its own for a body: a form type the request never had,
  // and a wait for "100 Continue" that servers need not answer.
  if (!HasHeader(request_, "Content-Type"))
    list = curl_slist_append(list, "Content-Type:");
  if (!HasHeader(request_, "Expect"))
    list = curl_slist_append(list, "Expect:");
  // A body whose length is known only at its end goes in chunks.
  if (request_.streamed_body && !HasHeader(request_, "Transfer-Encoding"))
    list = curl_slist_append(list, "Transfer-Encoding: chunked");
  header_list_.reset(list);
  ok &= curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list) == CURLE_OK;

  if (request_.server_auth)
    SetCredentials(*request_.server_auth, /*proxy=*/false);
  if (request_.proxy_auth)
    SetCredentials(*request_.proxy_auth, /*proxy=*/true);
  Wipe(&request_.server_auth);
  Wipe(&request_.proxy_auth);
  return ok ? OK : ERR_FAILED;
}

void Transfer::SetCredentials(const HttpAuthAnswer& answer, bool proxy) {
  const long bits = AuthBitsForScheme(answer.scheme);
  if (bits == CURLAUTH_NONE)
    return;
  CURL* handle = handle_.get();
  std::string username = base::UTF16ToUTF8(answer.credentials.username);
  std::string password = base::UTF16ToUTF8(answer.credentials.password);
  // The transport keeps copies of its own; ours go at once.
  curl_easy_setopt(handle, proxy ? CURLOPT_PROXYAUTH : CURLOPT_HTTPAUTH, bits);
  curl_easy_setopt(handle, proxy ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME, username.c_str());
  curl_easy_setopt(handle, proxy ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD, password.c_str());
  Wipe(&username);
  Wipe(&password);
}

// static
int Transfer::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(self)->IsCancelled() ? 1 : 0;
}

template <typename Argument>
void Transfer::Post(const base::RepeatingCallback<void(Argument)>& callback,
                    std::decay_t<Argument> value) {
  reply_runner_->PostTask(
      FROM_HERE,
      base::BindOnce([](base::RepeatingCallback<void(Argument)> callback,
                        std::decay_t<Argument> value) { callback.Run(std::move(value)); },
                     callback, std::move(value)));
}

bool Transfer::StreamsBody() {
  if (streams_body_)
    return *streams_body_;
  long status = 0;
  curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
  // Redirects and challenges are answered by whoever started the transaction, from the result.
  streams_body_ = !request_.on_body_chunk.is_null() && !(status >= 300 && status < 400) &&
                  status != 401 && status != 407;
  if (*streams_body_ && !request_.on_response_started.is_null()) {
    HttpTransactionResult head;
    head.status_code = static_cast<int>(status);
    head.status_text = result_.status_text;
    head.headers = result_.headers;
    Post(request_.on_response_started, std::move(head));
  }
  return *streams_body_;
}

// static
size_t Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  if (transfer->IsCancelled())
    return 0;
  if (transfer->StreamsBody()) {
    if (BodyPacer* pacer = transfer->request_.body_pacer.get()) {
      // The transport keeps these bytes and hands them over again once the transfer goes on.
      if (pacer->IsFull()) {
        pacer->MarkWaiting();
        transfer->receive_paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
      }
      pacer->Handed(bytes);
    }
    transfer->Post(transfer->request_.on_body_chunk, std::string(data, bytes));
    return bytes;
  }
  if (transfer->result_.body.size() + bytes > kMaxResponseBodyBytes) {
    transfer->body_too_large_ = true;
    return 0;
  }
  transfer->result_.body.append(data, bytes);
  return bytes;
}

// static
size_t Transfer::OnUploadRead(char* buffer, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  if (transfer->IsCancelled())
    return CURL_READFUNC_ABORT;
  StreamedUploadBody& body = *transfer->request_.streamed_body;
  size_t read = 0;
  switch (body.Read(buffer, size * count, &read)) {
    case StreamedUploadBody::ReadResult::kBytes:
      if (!transfer->request_.on_upload_progress.is_null())
        transfer->Post(transfer->request_.on_upload_progress, body.bytes_sent());
      return read;
    case StreamedUploadBody::ReadResult::kWait:
      transfer->send_paused_ = true;
      return CURL_READFUNC_PAUSE;
    case StreamedUploadBody::ReadResult::kEnd:
      return 0;
    case StreamedUploadBody::ReadResult::kFailed:
      transfer->upload_error_ = body.error();
      return CURL_READFUNC_ABORT;
  }
  return CURL_READFUNC_ABORT;
}

void Transfer::MaybeResume() {
  if (!receive_paused_ && !send_paused_)
    return;
  bool resume = IsCancelled();
  if (receive_paused_ && (resume || request_.body_pacer->TakeResume())) {
    receive_paused_ = false;
    resume = true;
  }
  if (send_paused_ && (resume || request_.streamed_body->TakeResume())) {
    send_paused_ = false;
    resume = true;
  }
  if (!resume)
    return;
  // The callbacks may run inside and pause again; they set the flags again then.
  curl_easy_pause(handle_.get(),
                  (receive_paused_ ? CURLPAUSE_RECV : 0) | (send_paused_ ? CURLPAUSE_SEND : 0));
}

// static
size_t Transfer::OnHeaderLine(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  HttpTransactionResult& result = transfer->result_;
  if (line.starts_with("HTTP/")) {
    // Each status line starts a response of its own: an interim 100, a proxy's answer to a
    // tunnel, or a challenge the transport answers itself come before the final one.
    result.headers.clear();
    result.body.clear();
    result.status_text.clear();
    result.http_version = ParseHttpVersion(line);
    const size_t code_start = line.find(' ');
    if (code_start != std::string_view::npos) {
      const size_t text_start = line.find(' ', code_start + 1);
      if (text_start != std::string_view::npos)
        result.status_text = std::string(line.substr(text_start + 1));
    }
    return bytes;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0)
    return bytes;
  result.headers.emplace_back(
      std::string(base::TrimWhitespaceASCII(line.substr(0, colon), base::TRIM_ALL)),
      std::string(base::TrimWhitespaceASCII(line.substr(colon + 1), base::TRIM_ALL)));
  return bytes;
}

// static
CURLcode Transfer::OnSslContext(CURL*, void* ssl_context, void* self) {
  SSL_CTX* context = static_cast<SSL_CTX*>(ssl_context);
  SSL_CTX_set_cert_verify_callback(context, &Transfer::VerifyServerChain, self);
  // Asked only when the server sends a certificate request.
  SSL_CTX_set_cert_cb(context, &Transfer::OnClientCertificateRequested, self);
  return CURLE_OK;
}

// static
int Transfer::OnClientCertificateRequested(SSL* ssl, void* self) {
  return static_cast<Transfer*>(self)->ShowClientCertificate(ssl);
}

std::string Transfer::HostAndPort() const {
  return request_.url.host() + ":" + std::to_string(request_.url.EffectivePort());
}

int Transfer::ShowClientCertificate(SSL* ssl) {
  if (!request_.client_certificate) {
    SSLCertRequestInfo asked;
    asked.host_and_port = HostAndPort();
    if (const STACK_OF(X509_NAME)* names = SSL_get0_peer_CA_list(ssl)) {
      for (int i = 0; i < sk_X509_NAME_num(names); ++i) {
        unsigned char* bytes = nullptr;
        const int length = i2d_X509_NAME(sk_X509_NAME_value(names, i), &bytes);
        if (length <= 0)
          continue;
        asked.cert_authorities.emplace_back(reinterpret_cast<const char*>(bytes),
                                            static_cast<size_t>(length));
        OPENSSL_free(bytes);
      }
    }
    client_cert_request_ = std::move(asked);
    // Ends the handshake: the caller asks and starts again with a choice.
    return 0;
  }
  showed_client_certificate_ = true;
  const ClientCertificateChoice& choice = *request_.client_certificate;
  if (!choice.certificate)
    return 1;
  EVP_PKEY* key = choice.key ? choice.key->GetOpenSslKey() : nullptr;
  if (!key)
    return 0;
  const std::string_view leaf_der = choice.certificate->der();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(leaf_der.data());
  if (SSL_use_certificate_ASN1(ssl, bytes, static_cast<int>(leaf_der.size())) != 1 ||
      SSL_use_PrivateKey(ssl, key) != 1) {
    return 0;
  }
  for (const CertificateBufferRef& intermediate : choice.certificate->intermediate_buffers()) {
    const std::string_view der = intermediate->der();
    const unsigned char* der_bytes = reinterpret_cast<const unsigned char*>(der.data());
    X509* parsed = d2i_X509(nullptr, &der_bytes, static_cast<long>(der.size()));
    // The chain takes the reference.
    if (!parsed || SSL_add0_chain_cert(ssl, parsed) != 1) {
      X509_free(parsed);
      return 0;
    }
  }
  return 1;
}

// static
int Transfer::VerifyServerChain(X509_STORE_CTX* store, void* self) {
  return static_cast<Transfer*>(self)->CheckChain(store);
}

int Transfer::CheckChain(X509_STORE_CTX* store) {
  ServerChainCheck check;
  const int go_on = CheckServerChain(store, request_.url.host(), request_.cert_verifier.get(),
                                     request_.allowed_certificates, &check);
  server_certificate_ = std::move(check.shown);
  cert_error_ = check.error;
  return go_on;
}

void Transfer::Finish(CURLcode code) {
  HttpTransactionResult result = std::move(result_);
  const bool streamed = streams_body_.value_or(false);
  if (IsCancelled()) {
    result = HttpTransactionResult();
    result.net_error = ERR_ABORTED;
  } else if (cert_error_ != OK) {
    result = HttpTransactionResult();
    result.net_error = cert_error_;
    result.server_certificate = std::move(server_certificate_);
  } else if (client_cert_request_) {
    result = HttpTransactionResult();
    result.net_error = ERR_SSL_CLIENT_AUTH_CERT_NEEDED;
    result.client_cert_request = std::move(client_cert_request_);
  } else if (showed_client_certificate_ && IsHandshakeRefusal(code)) {
    result = HttpTransactionResult();
    result.net_error = ERR_BAD_SSL_CLIENT_AUTH_CERT;
  } else if (upload_error_ != OK) {
    result = HttpTransactionResult();
    result.net_error = upload_error_;
  } else if (body_too_large_) {
    result = HttpTransactionResult();
    result.net_error = ERR_INSUFFICIENT_RESOURCES;
  } else if (code != CURLE_OK) {
    result = HttpTransactionResult();
    result.net_error = NetErrorFromCurl(code);
  } else {
    long status = 0;
    curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
    result.status_code = static_cast<int>(status);
    char* address = nullptr;
    if (curl_easy_getinfo(handle_.get(), CURLINFO_PRIMARY_IP, &address) == CURLE_OK && address)
      result.remote_address = address;
    long port = 0;
    if (curl_easy_getinfo(handle_.get(), CURLINFO_PRIMARY_PORT, &port) == CURLE_OK)
      result.remote_port = static_cast<uint16_t>(port);
  }
  result.body_streamed = streamed;
  Reply(std::move(result));
}

void Transfer::Refuse(int net_error) {
  HttpTransactionResult result;
  result.net_error = net_error;
  Reply(std::move(result));
}

void Transfer::Reply(HttpTransactionResult result) {
  reply_runner_->PostTask(
      FROM_HERE,
      base::BindOnce([](HttpTransactionCallback done,
                        HttpTransactionResult result) { std::move(done).Run(std::move(result)); },
                     std::move(done_), std::move(result)));
}

// The network thread: one transport loop that runs every transaction of the process. Made on
// first use and never destroyed (it may be inside a transfer when the process ends).
class NetworkThread {
 public:
  static NetworkThread& Get() {
    static NetworkThread* const thread = [] {
      auto* made = new NetworkThread;
      started_.store(made, std::memory_order_release);
      return made;
    }();
    return *thread;
  }

  // Any thread: a transfer's state changed outside the transport (it was cancelled). Nothing to
  // wake before the first transaction.
  static void WakeIfStarted() {
    if (NetworkThread* thread = started_.load(std::memory_order_acquire))
      curl_multi_wakeup(thread->multi_);
  }

  // Any thread.
  void Add(std::unique_ptr<Transfer> transfer) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      incoming_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(multi_);
  }

 private:
  NetworkThread() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    std::thread([this] { Run(); }).detach();
  }

  void Run() {
    for (;;) {
      TakeIncoming();
      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
          continue;
        CURL* handle = message->easy_handle;
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multi_, handle);
        auto it = active_.find(handle);
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        active_.erase(it);
        transfer->Finish(code);
      }
      for (auto& [handle, transfer] : active_)
        transfer->MaybeResume();
      curl_multi_poll(multi_, nullptr, 0, /*timeout_ms=*/1000, nullptr);
    }
  }

  void TakeIncoming() {
    std::vector<std::unique_ptr<Transfer>> taken;
    {
      std::lock_guard<std::mutex> hold(lock_);
      taken.swap(incoming_);
    }
    for (std::unique_ptr<Transfer>& transfer : taken) {
      if (transfer->IsCancelled()) {
        transfer->Refuse(ERR_ABORTED);
        continue;
      }
      if (curl_multi_add_handle(multi_, transfer->handle()) != CURLM_OK) {
        transfer->Refuse(ERR_INSUFFICIENT_RESOURCES);
        continue;
      }
      CURL* handle = transfer->handle();
      active_[handle] = std::move(transfer);
    }
  }

  static inline std::atomic<NetworkThread*> started_{nullptr};

  CURLM* multi_ = nullptr;
  std::mutex lock_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  // Only the network thread touches these.
  std::map<CURL*, std::unique_ptr<Transfer>> active_;
};

}  // namespace

HttpRequestInfo::HttpRequestInfo() = default;
HttpRequestInfo::HttpRequestInfo(HttpRequestInfo&&) noexcept = default;
HttpRequestInfo& HttpRequestInfo::operator=(HttpRequestInfo&&) noexcept = default;
HttpRequestInfo::HttpRequestInfo(const HttpRequestInfo&) = default;
HttpRequestInfo& HttpRequestInfo::operator=(const HttpRequestInfo&) = default;
HttpRequestInfo::~HttpRequestInfo() = default;

HttpTransactionResult::HttpTransactionResult() = default;
HttpTransactionResult::HttpTransactionResult(HttpTransactionResult&&) noexcept = default;
HttpTransactionResult& HttpTransactionResult::operator=(HttpTransactionResult&&) noexcept = default;
HttpTransactionResult::~HttpTransactionResult() = default;

struct TransactionCanceler::Waiter {
  base::OnceClosure callback;
  std::shared_ptr<base::SequencedTaskRunner> runner;
};

TransactionCanceler::TransactionCanceler() = default;
TransactionCanceler::~TransactionCanceler() = default;

void TransactionCanceler::Cancel() {
  cancelled_.store(true, std::memory_order_release);
  // The transport looks at the flag when it next runs the transfer; it runs it now.
  NetworkThread::WakeIfStarted();
  std::vector<Waiter> waiters;
  {
    std::lock_guard<std::mutex> hold(waiters_lock_);
    waiters.swap(waiters_);
  }
  for (Waiter& waiter : waiters)
    waiter.runner->PostTask(FROM_HERE, std::move(waiter.callback));
}

void TransactionCanceler::OnCancel(base::OnceClosure callback) {
  Waiter waiter{std::move(callback), base::SequencedTaskRunner::GetCurrentDefault()};
  // A caller with no sequence to be told on has nobody to tell.
  if (!waiter.runner)
    return;
  if (IsCancelled()) {
    waiter.runner->PostTask(FROM_HERE, std::move(waiter.callback));
    return;
  }
  std::lock_guard<std::mutex> hold(waiters_lock_);
  waiters_.push_back(std::move(waiter));
}

void WakeTransferLoop() {
  NetworkThread::WakeIfStarted();
}

bool IsSendableRequest(const HttpRequestInfo& request) {
  if (!IsValidHeaderName(request.method))
    return false;
  for (const auto& [name, value] : request.headers) {
    if (!IsValidHeaderName(name) || !IsValidHeaderValue(value))
      return false;
  }
  return true;
}

void StartHttpTransaction(HttpRequestInfo request, HttpTransactionCallback done) {
  std::shared_ptr<base::SequencedTaskRunner> reply_runner =
      base::SequencedTaskRunner::GetCurrentDefault();
  int refusal = OK;
  if (!request.url.is_valid())
    refusal = ERR_INVALID_URL;
  else if (!request.url.SchemeIs(url::kHttpScheme) && !request.url.SchemeIs(url::kHttpsScheme))
    refusal = ERR_DISALLOWED_URL_SCHEME;
  else if (!IsSendableRequest(request))
    refusal = ERR_INVALID_ARGUMENT;
  auto transfer = std::make_unique<Transfer>(std::move(request), std::move(done), reply_runner);
  if (refusal == OK)
    refusal = transfer->Configure();
  if (refusal != OK) {
    transfer->Refuse(refusal);
    return;
  }
  NetworkThread::Get().Add(std::move(transfer));
}

}  // namespace net
