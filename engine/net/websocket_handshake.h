// StartWebSocketHandshake: opens a ws: connection for real: a TCP connection to the URL's host
// and port, the HTTP/1.1 upgrade request with a fresh random key and the request's own header
// lines, and the server's answer checked: status 101, "Upgrade: websocket", "Connection: Upgrade"
// and the Sec-WebSocket-Accept that belongs to the key. A header that could add lines of its own
// (a name that is not a token, CR, LF or NUL) fails with ERR_INVALID_ARGUMENT before anything is
// sent; a server that answers otherwise fails with ERR_INVALID_RESPONSE (its status and header
// lines kept in the result), one that cannot be reached with the connection's error.
//
//   net::WebSocketHandshakeRequest request;
//   request.url = url::Url("ws://127.0.0.1:9000/chat");
//   net::StartWebSocketHandshake(std::move(request), base::BindOnce(&OnOpen));
//
// TODO: wss: (TLS with the certificate verifier) and the frames that follow the handshake; a
// wss: URL fails with ERR_DISALLOWED_URL_SCHEME for now.
//
// Threading: any thread with a current default task runner; the handshake runs on a thread of
// its own and `done` runs once, on that runner, never inside the call.
#ifndef ENGINE_NET_WEBSOCKET_HANDSHAKE_H_
#define ENGINE_NET_WEBSOCKET_HANDSHAKE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/url/url.h"

namespace net {

// The connection a handshake opened; closed when the last owner lets it go.
class WebSocketConnection {
 public:
  explicit WebSocketConnection(int fd) : fd_(fd) {}
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;
  ~WebSocketConnection();

  int fd() const { return fd_; }

 private:
  const int fd_;
};

struct WebSocketHandshakeRequest {
  url::Url url;
  // Sent after the upgrade lines, in this order.
  std::vector<std::pair<std::string, std::string>> headers;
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
  // Set only for an accepted handshake.
  std::shared_ptr<WebSocketConnection> connection;
};

using WebSocketHandshakeCallback = base::OnceCallback<void(WebSocketHandshakeResult result)>;

void StartWebSocketHandshake(WebSocketHandshakeRequest request, WebSocketHandshakeCallback done);

// The Sec-WebSocket-Accept value that answers `key`.
std::string WebSocketAcceptFor(const std::string& key);

}  // namespace net

#endif  // ENGINE_NET_WEBSOCKET_HANDSHAKE_H_
