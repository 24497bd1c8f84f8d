// StartWebSocketHandshake: opens a ws: or wss: connection for real: a TCP connection to the URL's
// host and port (for wss:, TLS over it), the HTTP/1.1 upgrade request with a fresh random key and
// the request's own header lines, and the server's answer checked: status 101,
// "Upgrade: websocket", "Connection: Upgrade" and the Sec-WebSocket-Accept that belongs to the
// key. A header that could add lines of its own (a name that is not a token, CR, LF or NUL) fails
// with ERR_INVALID_ARGUMENT before anything is sent; a server that answers otherwise fails with
// ERR_INVALID_RESPONSE (its status and header lines kept in the result), one that cannot be
// reached with the connection's error.
//
// A wss: server's chain is checked during the TLS handshake as an https: server's is
// (server_chain_check.h): by the request's `cert_verifier` for the URL's host, passing only when
// it is trusted or accepted in `allowed_certificates` for its error; otherwise the handshake ends
// before anything is sent, with the ERR_CERT_* code and the chain the server showed in the result.
// The TLS connection speaks only the versions of the request's `tls_config` and never offers a
// suite it disables (a configuration that leaves none fails with
// ERR_SSL_VERSION_OR_CIPHER_MISMATCH before anything is sent). A TLS handshake that fails for
// another reason fails with ERR_SSL_PROTOCOL_ERROR.
//
//   net::WebSocketHandshakeRequest request;
//   request.url = url::Url("wss://chat.example/room");
//   request.cert_verifier = verifier;
//   net::StartWebSocketHandshake(std::move(request), base::BindOnce(&OnOpen));
//
// TODO: the frames that follow the handshake.
//
// Threading: any thread with a current default task runner; the handshake runs on a thread of
// its own and `done` runs once, on that runner, never inside the call.
#ifndef ENGINE_NET_WEBSOCKET_HANDSHAKE_H_
#define ENGINE_NET_WEBSOCKET_HANDSHAKE_H_

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/net/cert_verifier.h"
#include "engine/net/http_transaction.h"
#include "engine/net/tls_config.h"
#include "engine/net/x509_certificate.h"
#include "engine/url/url.h"

namespace net {

struct ServerChainCheck;

// The connection a handshake opened, plain or through TLS; closed when the last owner lets it
// go. Its reads and writes block (within the connection's time-outs): one thread at a time.
class WebSocketConnection {
 public:
  // Takes `fd`, a connected socket.
  explicit WebSocketConnection(int fd);
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;
  ~WebSocketConnection();

  int fd() const { return fd_; }
  bool is_secure() const { return tls_ != nullptr; }

  // Makes the connection TLS to `host`, its chain checked as the file comment says; OK, or the
  // error that ended the TLS handshake (`check` says what the server showed).
  int StartTls(const std::string& host,
               const TlsConfig& tls_config,
               const CertVerifier* verifier,
               const std::vector<AllowedCertificate>& allowed,
               ServerChainCheck* check);
  // Sends all of `bytes`; false when the connection broke.
  bool Write(std::string_view bytes);
  // Reads up to `size` bytes into `buffer`; the count, 0 at the end, below 0 on an error.
  long Read(char* buffer, size_t size);

 private:
  struct Tls;

  const int fd_;
  std::unique_ptr<Tls> tls_;
};

struct WebSocketHandshakeRequest {
  url::Url url;
  // Sent after the upgrade lines, in this order.
  std::vector<std::pair<std::string, std::string>> headers;
  // For wss:; null: every server fails with ERR_CERT_AUTHORITY_INVALID.
  std::shared_ptr<const CertVerifier> cert_verifier;
  // Certificate errors the caller accepted, as an https: transaction's.
  std::vector<AllowedCertificate> allowed_certificates;
  // For wss: the protocol versions and cipher suites the connection may use.
  TlsConfig tls_config;
};

struct WebSocketHandshakeResult {
  WebSocketHandshakeResult();
  WebSocketHandshakeResult(WebSocketHandshakeResult&&) noexcept;
  WebSocketHandshakeResult& operator=(WebSocketHandshakeResult&&) noexcept;
  ~WebSocketHandshakeResult();

  int net_error = 0;
  int status_code = 0;
  std::string status_text;
  std::vector<std::pair<std::string, std::string>> headers;
  // For an ERR_CERT_* failure: the chain the server showed.
  X509CertificateRef server_certificate;
  // Set only for an accepted handshake.
  std::shared_ptr<WebSocketConnection> connection;
};

using WebSocketHandshakeCallback = base::OnceCallback<void(WebSocketHandshakeResult result)>;

void StartWebSocketHandshake(WebSocketHandshakeRequest request, WebSocketHandshakeCallback done);

// The Sec-WebSocket-Accept value that answers `key`.
std::string WebSocketAcceptFor(const std::string& key);

}  // namespace net

#endif  // ENGINE_NET_WEBSOCKET_HANDSHAKE_H_
