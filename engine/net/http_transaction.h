// StartHttpTransaction: one HTTP(S) request and its response, made for real with libcurl on the
// process's network thread, so that the thread that asks never blocks.
//
//   net::HttpRequestInfo request;
//   request.url = url::Url("https://example.com/");
//   request.cert_verifier = verifier;               // shared, read on the network thread
//   net::StartHttpTransaction(std::move(request), base::BindOnce(&OnDone));
//
// The request goes as given: its method, its headers, its body; nothing else is added but the
// transport's own lines (Host, Content-Length, Accept-Encoding). A header whose name is not an
// HTTP token, or whose name or value holds CR, LF or NUL, and a method that is not a token, fail
// the transaction with ERR_INVALID_ARGUMENT before anything is sent: no part of a request can
// add lines of its own.
//
// Redirects are not followed and challenges are not answered: a 3xx or a 401/407 is the
// response, so that the caller sees every hop and every question. Credentials given with the
// request answer the challenge scheme named with them; they are never logged or kept.
//
// A TLS server's chain is checked during the handshake by `cert_verifier` for the URL's host,
// never by the transport's own roots; a chain that fails (and is not in `allowed_certificates`
// for its error) ends the handshake before the request is sent, and the result carries the
// ERR_CERT_* code with the chain the server showed.
//
// A server that asks for a client certificate gets the request's `client_certificate` (its chain
// and a signature of its key; a choice of no certificate sends none). A request without a choice
// ends the handshake there: the result is ERR_SSL_CLIENT_AUTH_CERT_NEEDED with what the server
// asked for, so that the caller can ask whoever chooses and start again with the choice. A server
// that then refuses what it was shown fails the transaction with ERR_BAD_SSL_CLIENT_AUTH_CERT.
// Connections and TLS sessions that carried a choice are never reused by another transaction.
//
// A TLS connection speaks only the protocol versions of the request's `tls_config` and never
// offers a cipher suite it disables; a connection or TLS session made under another configuration
// is never reused. A server that speaks no version or suite left fails the handshake
// (ERR_SSL_PROTOCOL_ERROR); a configuration that leaves none at all fails the transaction with
// ERR_SSL_VERSION_OR_CIPHER_MISMATCH before anything is sent.
//
// A transaction whose `canceler` is cancelled stops at once, wherever it is (its connection is
// closed), and answers ERR_ABORTED. One whose `on_body_chunk` is set hands the body of its final
// response over as it arrives, unless that response is a redirect (3xx) or a challenge (401,
// 407), whose bodies stay in the result: `on_response_started` gets the response without its
// body just before the first chunk, each chunk comes from a task of its own in arrival order,
// and `done` follows the last one with an empty body (and ERR_* when the transfer broke off).
// Streamed bodies have no size limit; buffered ones kMaxResponseBodyBytes. A `body_pacer` holds
// the transfer back while its window of handed-over chunks waits unconsumed (streamed_body.h).
//
// A request with a `streamed_body` sends it instead of `body`, with chunked transfer coding, as it
// arrives; the transfer waits while the body has nothing new. A body that fails fails the
// transaction with its error. `on_upload_progress` hears how many bytes of it went so far.
//
// Threading: StartHttpTransaction() on any thread with a current default task runner; `done`
// runs once, on that runner, never inside the call. A runner that is gone drops the answer.
#ifndef ENGINE_NET_HTTP_TRANSACTION_H_
#define ENGINE_NET_HTTP_TRANSACTION_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/client_cert_identity.h"
#include "engine/net/http_version.h"
#include "engine/net/streamed_body.h"
#include "engine/net/tls_config.h"
#include "engine/net/x509_certificate.h"
#include "engine/url/url.h"

namespace net {

// A response body larger than this fails with ERR_INSUFFICIENT_RESOURCES.
inline constexpr size_t kMaxResponseBodyBytes = 256u << 20;
// A connection not made in this time fails with ERR_TIMED_OUT; so does a transfer that stays
// below one byte a second for kTransferStallSeconds.
inline constexpr long kConnectTimeoutSeconds = 30;
inline constexpr long kTransferStallSeconds = 60;

// A certificate error the caller has chosen to accept for one host: the leaf's DER bytes and the
// ERR_CERT_* code it was accepted for.
struct AllowedCertificate {
  std::string host;
  std::string leaf_der;
  int cert_error = 0;
};

// Stops a transaction from any thread; shared by whoever may want to stop it.
class TransactionCanceler {
 public:
  TransactionCanceler();
  TransactionCanceler(const TransactionCanceler&) = delete;
  TransactionCanceler& operator=(const TransactionCanceler&) = delete;
  ~TransactionCanceler();

  void Cancel();
  bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }

  // Runs `callback` once the canceler is cancelled (soon, when it is already), from a task posted
  // to the sequence that calls this: for a load that no transfer carries, such as one a script
  // answers, so that it ends when its requester goes. A canceler destroyed first drops it.
  void OnCancel(base::OnceClosure callback);

 private:
  struct Waiter;

  std::atomic<bool> cancelled_{false};
  std::mutex waiters_lock_;
  std::vector<Waiter> waiters_;
};

// Credentials for one challenge, with the scheme they answer ("basic", "digest", ...).
struct HttpAuthAnswer {
  std::string scheme;
  AuthCredentials credentials;
};

// What to show a server that asks for a client certificate: a certificate (with its
// intermediates) and its key, or none (a null certificate).
struct ClientCertificateChoice {
  X509CertificateRef certificate;
  SSLPrivateKeyRef key;
};

struct HttpTransactionResult;

struct HttpRequestInfo {
  HttpRequestInfo();
  HttpRequestInfo(HttpRequestInfo&&) noexcept;
  HttpRequestInfo& operator=(HttpRequestInfo&&) noexcept;
  HttpRequestInfo(const HttpRequestInfo&);
  HttpRequestInfo& operator=(const HttpRequestInfo&);
  ~HttpRequestInfo();

  url::Url url;
  std::string method = "GET";
  // Sent in this order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Null: https requests fail with ERR_CERT_AUTHORITY_INVALID.
  std::shared_ptr<const CertVerifier> cert_verifier;
  std::vector<AllowedCertificate> allowed_certificates;
  std::optional<HttpAuthAnswer> server_auth;
  std::optional<HttpAuthAnswer> proxy_auth;
  // Unset: the transport's own proxy settings (its environment). Empty: no proxy at all.
  // Otherwise the proxy's URI ("http://host:port", net::ProxyServer::ToUri()).
  std::optional<std::string> proxy_uri;
  // None: a server's request for a client certificate ends the transaction (see above).
  std::optional<ClientCertificateChoice> client_certificate;
  // For https: the protocol versions and cipher suites the connection may use.
  TlsConfig tls_config;
  std::shared_ptr<TransactionCanceler> canceler;
  // Set: the final response's body is streamed (see above).
  base::RepeatingCallback<void(const HttpTransactionResult& response)> on_response_started;
  base::RepeatingCallback<void(std::string chunk)> on_body_chunk;
  std::shared_ptr<BodyPacer> body_pacer;
  std::shared_ptr<StreamedUploadBody> streamed_body;
  // Called from tasks of their own, in order, as the streamed body goes.
  base::RepeatingCallback<void(uint64_t sent)> on_upload_progress;
};

struct HttpTransactionResult {
  HttpTransactionResult();
  HttpTransactionResult(HttpTransactionResult&&) noexcept;
  HttpTransactionResult& operator=(HttpTransactionResult&&) noexcept;
  ~HttpTransactionResult();

  // OK, or the network error that ended the transaction (no response then).
  int net_error = 0;
  int status_code = 0;
  std::string status_text;
  // Of the final response's status line.
  HttpVersion http_version;
  // The final response's header lines, in the order received.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Whom the transport spoke to (a proxy, when one was used).
  std::string remote_address;
  uint16_t remote_port = 0;
  // For an ERR_CERT_* failure: the chain the server showed.
  X509CertificateRef server_certificate;
  // For ERR_SSL_CLIENT_AUTH_CERT_NEEDED: what the server asked for.
  std::optional<SSLCertRequestInfo> client_cert_request;
  // The body went to `on_body_chunk` (then `body` is empty).
  bool body_streamed = false;
};

using HttpTransactionCallback = base::OnceCallback<void(HttpTransactionResult result)>;

void StartHttpTransaction(HttpRequestInfo request, HttpTransactionCallback done);

// Whether `request`'s method and headers may be sent as they are (see above).
bool IsSendableRequest(const HttpRequestInfo& request);

// Any thread: the network thread looks again at the transfers that wait for their bodies
// (streamed_body.h). Nothing to wake before the first transaction.
void WakeTransferLoop();

}  // namespace net

#endif  // ENGINE_NET_HTTP_TRANSACTION_H_
