/*
 * Opens a web socket: checks the request on the calling sequence, then on a thread of its own
 * resolves and connects, starts TLS for wss, sends the HTTP upgrade request and checks the answer.
 * The result goes back by a task on the sequence that asked, and holds a connection only if every
 * step succeeded. WebSocketConnection owns the socket and hides whether bytes go through OpenSSL
 * or straight to the socket; StartTls must come before the first Write or Read of a wss
 * connection.
 */
#include "engine/net/websocket_handshake.h"

#include <netdb.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/net/base64.h"
#include "engine/net/http_headers.h"
#include "engine/net/http_transaction.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/net_errors.h"
#include "engine/net/openssl_tls_config.h"
#include "engine/net/server_chain_check.h"

namespace net {

namespace {

// The GUID every server appends to the key before hashing it.
constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// A response head larger than this is not a handshake.
constexpr size_t kMaxResponseHeadBytes = 64 * 1024;

// Returns the first match only; Connection, which may be a list over several lines, goes through
// JoinedHeader instead.
std::optional<std::string> FindHeader(
    const std::vector<std::pair<std::string, std::string>>& headers,
    std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return value;
  }
  return std::nullopt;
}

// Every line of `name` joined with ", ", as HTTP reads a header given on several lines; none
// when there is no such line.
std::optional<std::string> JoinedHeader(
    const std::vector<std::pair<std::string, std::string>>& headers,
    std::string_view name) {
  std::optional<std::string> joined;
  for (const auto& [key, value] : headers) {
    if (!base::EqualsCaseInsensitiveASCII(key, name))
      continue;
    joined = joined ? *joined + ", " + value : value;
  }
  return joined;
}

// Whether a comma-separated header value names `token` (any case).
bool ListHasToken(std::string_view value, std::string_view token) {
  // Whole items are compared, not substrings. For "keep-alive, Upgrade" the first item fails, 11
  // characters are dropped, and " Upgrade" matches once trimmed.
  while (!value.empty()) {
    const size_t comma = value.find(',');
    if (base::EqualsCaseInsensitiveASCII(
            base::TrimWhitespaceASCII(value.substr(0, comma), base::TRIM_ALL), token)) {
      return true;
    }
    if (comma == std::string_view::npos)
      break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// A connected socket to `url`'s host and port, or the network error.
int Connect(const url::Url& url, int* fd_out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(url.EffectivePort());
  if (getaddrinfo(url.host().c_str(), port.c_str(), &hints, &found) != 0 || !found)
    return ERR_NAME_NOT_RESOLVED;
  // Stays the answer when every address fails, whatever the reason for each.
  int error = ERR_CONNECTION_REFUSED;
  for (addrinfo* address = found; address; address = address->ai_next) {
    const int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, 0);
    if (fd < 0)
      continue;
    // Set before connect because on Linux the send timeout also bounds connecting; both then
    // remain on the socket for the handshake's reads and writes.
    timeval timeout{kConnectTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      *fd_out = fd;
      error = OK;
      break;
    }
    // A failed address gives up its socket before the next is tried; a successful one leaves it
    // open, for the caller to own.
    close(fd);
  }
  freeaddrinfo(found);
  return error;
}

// Reads up to the blank line that ends the head; what follows stays unread in the connection
// only when the server sent nothing after it (it must not: it waits for the client's first
// frame).
std::optional<std::string> ReadHead(WebSocketConnection& connection) {
  // Reading single bytes never takes anything past the blank line, so a frame sent right behind
  // the head is still there for the next Read.
  std::string head;
  char byte = 0;
  while (head.size() < kMaxResponseHeadBytes) {
    if (connection.Read(&byte, 1) != 1)
      return std::nullopt;
    head.push_back(byte);
    if (head.ends_with("\r\n\r\n"))
      return head;
  }
  // A head over the limit looks the same to Handshake as a closed or failed connection:
  // ERR_CONNECTION_RESET.
  return std::nullopt;
}

// Reports no error itself. A malformed status line ends parsing with no headers stored, and
// Handshake then refuses the answer for lack of an Upgrade header.
void ParseHead(std::string_view head, WebSocketHandshakeResult* result) {
  bool first = true;
  while (!head.empty()) {
    const size_t end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    // Only the view moves on; `line` still points into the caller's head. The 2 skips the CR LF.
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
    if (line.empty())
      break;
    if (first) {
      first = false;
      // "HTTP/1.1 101 Switching Protocols"
      const size_t code_start = line.find(' ');
      if (!line.starts_with("HTTP/1.1 ") || code_start == std::string_view::npos)
        return;
      // In the example the first space is at 8, so `rest` starts with "101", its next space is at
      // 3, and the digits give 1 * 100 + 0 * 10 + 1 = 101.
      const std::string_view rest = line.substr(code_start + 1);
      const size_t text_start = rest.find(' ');
      const std::string_view code = rest.substr(0, text_start);
      if (code.size() != 3 || !base::IsAsciiDigit(code[0]) || !base::IsAsciiDigit(code[1]) ||
          !base::IsAsciiDigit(code[2])) {
        return;
      }
      result->status_code = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
      if (text_start != std::string_view::npos)
        result->status_text = std::string(rest.substr(text_start + 1));
      continue;
    }
    const size_t colon = line.find(':');
    // A line without a colon or with an empty name is skipped and does not fail the handshake.
    if (colon == std::string_view::npos || colon == 0)
      continue;
    result->headers.emplace_back(
        std::string(base::TrimWhitespaceASCII(line.substr(0, colon), base::TRIM_ALL)),
        std::string(base::TrimWhitespaceASCII(line.substr(colon + 1), base::TRIM_ALL)));
  }
}

WebSocketHandshakeResult Handshake(const WebSocketHandshakeRequest& request) {
  WebSocketHandshakeResult result;
  // Sixteen random bytes make a 24-character key, new for each handshake, so an accept value from
  // an earlier one does not fit.
  unsigned char nonce[16];
  if (RAND_bytes(nonce, sizeof(nonce)) != 1) {
    result.net_error = ERR_FAILED;
    return result;
  }
  const std::string key = Base64Encode(nonce, sizeof(nonce));
  const url::Url& url = request.url;
  std::string target = url.path().empty() ? "/" : url.path();
  if (url.has_query())
    target += "?" + url.query();
  // The port is added only if the URL gives one; Connect uses the effective port in both cases.
  std::string lines = "GET " + target + " HTTP/1.1\r\nHost: " + url.host();
  if (url.port() > 0)
    lines += ":" + std::to_string(url.port());
  lines += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
           "\r\nSec-WebSocket-Version: 13\r\n";
  // Written as they are: a line break in a value would start another header.
  // StartWebSocketHandshake checks names and values before this runs.
  for (const auto& [name, value] : request.headers)
    lines += name + ": " + value + "\r\n";
  lines += "\r\n";

  int fd = -1;
  if (const int error = Connect(url, &fd); error != OK) {
    result.net_error = error;
    return result;
  }
  // The connection owns the socket from here on, so each early return below closes it.
  auto connection = std::make_shared<WebSocketConnection>(fd);
  if (url.SchemeIs("wss")) {
    ServerChainCheck check;
    const int error =
        connection->StartTls(url.host(), request.tls_config, request.cert_verifier.get(),
                             request.allowed_certificates, &check);
    if (error != OK) {
      // The certificate is handed over only for certificate errors, when the asker may want to see
      // what was refused.
      result.net_error = error;
      if (IsCertificateError(error))
        result.server_certificate = std::move(check.shown);
      return result;
    }
  }
  std::optional<std::string> head;
  if (connection->Write(lines))
    head = ReadHead(*connection);
  if (!head) {
    result.net_error = ERR_CONNECTION_RESET;
    return result;
  }
  ParseHead(*head, &result);
  const std::optional<std::string> upgrade = FindHeader(result.headers, "Upgrade");
  const std::optional<std::string> connection_value = JoinedHeader(result.headers, "Connection");
  const std::optional<std::string> accept = FindHeader(result.headers, "Sec-WebSocket-Accept");
  // A missing accept header is an empty optional and so never equals the expected string. Status
  // and headers stay in the result on refusal, so the asker can still see the answer.
  if (result.status_code != 101 || !upgrade ||
      !base::EqualsCaseInsensitiveASCII(*upgrade, "websocket") || !connection_value ||
      !ListHasToken(*connection_value, "upgrade") || accept != WebSocketAcceptFor(key)) {
    result.net_error = ERR_INVALID_RESPONSE;
    return result;
  }
  result.connection = std::move(connection);
  return result;
}

}  // namespace

// Both free functions accept null, so StartTls can drop a half-built Tls at any of its early
// returns.
struct WebSocketConnection::Tls {
  ~Tls() {
    SSL_free(ssl);
    SSL_CTX_free(context);
  }
  SSL_CTX* context = nullptr;
  SSL* ssl = nullptr;
};

WebSocketConnection::WebSocketConnection(int fd) : fd_(fd) {}

// The SSL object goes first because it still refers to the socket. SSL_set_fd does not hand over
// ownership, so the descriptor is closed once, here.
WebSocketConnection::~WebSocketConnection() {
  tls_.reset();
  close(fd_);
}

int WebSocketConnection::StartTls(const std::string& host,
                                  const TlsConfig& tls_config,
                                  const CertVerifier* verifier,
                                  const std::vector<AllowedCertificate>& allowed,
                                  ServerChainCheck* check) {
  // OpenSSL passes the callback a single pointer, so everything the check needs is bundled here,
  // on this call's stack.
  struct Verification {
    std::string_view host;
    const CertVerifier* verifier;
    const std::vector<AllowedCertificate>* allowed;
    ServerChainCheck* check;
  } verification{host, verifier, &allowed, check};
  const std::optional<OpenSslTlsConfig> openssl = OpenSslTlsConfigFor(tls_config);
  if (!openssl)
    return ERR_SSL_VERSION_OR_CIPHER_MISMATCH;
  auto tls = std::make_unique<Tls>();
  tls->context = SSL_CTX_new(TLS_client_method());
  if (!tls->context || !ApplyOpenSslTlsConfig(*openssl, tls->context))
    return ERR_FAILED;
  // The network context's verifier decides, never OpenSSL's own roots; a chain it refuses ends
  // the handshake.
  SSL_CTX_set_verify(tls->context, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_cert_verify_callback(
      tls->context,
      [](X509_STORE_CTX* store, void* argument) {
        auto* asked = static_cast<Verification*>(argument);
        return CheckServerChain(store, asked->host, asked->verifier, *asked->allowed, asked->check);
      },
      &verification);
  tls->ssl = SSL_new(tls->context);
  if (!tls->ssl)
    return ERR_FAILED;
  // The check's state lives for this call only: no later handshake may run it again.
  SSL_set_options(tls->ssl, SSL_OP_NO_RENEGOTIATION);
  // Server name indication carries host names only, so an IP literal is left out.
  if (!HostIsIPLiteral(host) && SSL_set_tlsext_host_name(tls->ssl, host.c_str()) != 1)
    return ERR_FAILED;
  if (SSL_set_fd(tls->ssl, fd_) != 1)
    return ERR_FAILED;
  // Cleared first so that, after a failed handshake, a value other than OK can only come from the
  // chain check. It then takes precedence over the general protocol error.
  check->error = OK;
  if (SSL_connect(tls->ssl) != 1)
    return check->error != OK ? check->error : ERR_SSL_PROTOCOL_ERROR;
  // The context outlives this call but `verification` does not; leaving the callback set would
  // keep a dangling pointer.
  SSL_CTX_set_cert_verify_callback(tls->context, nullptr, nullptr);
  // Set only after success; until then Write and Read use the bare socket.
  tls_ = std::move(tls);
  return OK;
}

// SSL_write takes an int, so a round offers at most 1 MiB, and the loop goes on from whatever was
// actually sent. Empty input succeeds without a call; after a failure part of the bytes may
// already be out.
bool WebSocketConnection::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const int chunk = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20));
    const long sent = tls_ ? SSL_write(tls_->ssl, bytes.data(), chunk)
                           : send(fd_, bytes.data(), static_cast<size_t>(chunk), MSG_NOSIGNAL);
    if (sent <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Both paths follow recv: a positive count, 0 when the peer closed in order, negative on error.
// Under TLS only a close notification counts as orderly; a connection cut without one gives -1.
long WebSocketConnection::Read(char* buffer, size_t size) {
  if (!tls_)
    return recv(fd_, buffer, size, 0);
  const int read = SSL_read(tls_->ssl, buffer, static_cast<int>(std::min<size_t>(size, 1 << 20)));
  return read > 0 ? read : SSL_get_error(tls_->ssl, read) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
}

WebSocketHandshakeResult::WebSocketHandshakeResult() = default;
WebSocketHandshakeResult::WebSocketHandshakeResult(WebSocketHandshakeResult&&) noexcept = default;
WebSocketHandshakeResult& WebSocketHandshakeResult::operator=(WebSocketHandshakeResult&&) noexcept =
    default;
WebSocketHandshakeResult::~WebSocketHandshakeResult() = default;

// A SHA-1 digest has 20 bytes, so the result is 28 characters of Base64. The key is hashed as its
// Base64 text, not decoded.
std::string WebSocketAcceptFor(const std::string& key) {
  const std::string keyed = key + std::string(kAcceptGuid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(keyed.data(), keyed.size(), digest, &length, EVP_sha1(), nullptr) != 1)
    return std::string();
  return Base64Encode(digest, length);
}

void StartWebSocketHandshake(WebSocketHandshakeRequest request, WebSocketHandshakeCallback done) {
  // Taken here, on the asker's sequence, because the handshake's thread has to post back to it;
  // the caller must therefore run where a default task runner exists.
  std::shared_ptr<base::SequencedTaskRunner> reply_runner =
      base::SequencedTaskRunner::GetCurrentDefault();
  auto reply = [reply_runner](WebSocketHandshakeCallback done, WebSocketHandshakeResult result) {
    // Refusals are posted as well, so `done` never runs inside StartWebSocketHandshake itself.
    reply_runner->PostTask(
        FROM_HERE, base::BindOnce(
                       [](WebSocketHandshakeCallback done, WebSocketHandshakeResult result) {
                         std::move(done).Run(std::move(result));
                       },
                       std::move(done), std::move(result)));
  };
  int refusal = OK;
  if (!request.url.is_valid() || request.url.host().empty())
    refusal = ERR_INVALID_URL;
  else if (!request.url.SchemeIs("ws") && !request.url.SchemeIs("wss"))
    refusal = ERR_DISALLOWED_URL_SCHEME;
  // The first reason found is kept: a bad URL or scheme is reported even when a header is invalid
  // too.
  for (const auto& [name, value] : request.headers) {
    if (refusal == OK && (!IsValidHeaderName(name) || !IsValidHeaderValue(value)))
      refusal = ERR_INVALID_ARGUMENT;
  }
  if (refusal != OK) {
    WebSocketHandshakeResult refused;
    refused.net_error = refusal;
    reply(std::move(done), std::move(refused));
    return;
  }
  // Blocking calls, on a thread of the handshake's own, so that the asker never waits on them.
  std::thread([request = std::move(request), done = std::move(done), reply]() mutable {
    // TLS writes with write(2), not send(2) with MSG_NOSIGNAL: a server that hangs up must not
    // end the process with SIGPIPE. Blocked on this thread alone, which ends after the handshake.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // The lambda owns the request, so the reference stays valid throughout the blocking handshake,
    // even though the thread is detached and the asker has long returned.
    reply(std::move(done), Handshake(request));
  }).detach();
}

}  // namespace net
