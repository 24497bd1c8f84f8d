// ConnectWebSocket: how the engine opens a frame's web socket. When the browser client wants to
// see the frame's sockets (WillInterceptWebSocket), it gets the handshake (CreateWebSocket)
// together with the factory that performs it, and may run it (with header lines of its own), or
// answer the handshake client itself; otherwise the factory runs at once. The factory performs
// the handshake for real through the page's browser context's network context
// (NetworkURLLoaderFactory::ConnectWebSocket: ws: and wss:, a wss: server's certificate checked
// and asked about as an https: server's) with the page's user agent, and the cookies the frame's
// document (its origin) and `site_for_cookies` let it carry.
//
// Threading: UI thread; the handshake client hears once, later, on the UI thread.
#ifndef ENGINE_CONTENT_WEBSOCKET_CONNECTOR_H_
#define ENGINE_CONTENT_WEBSOCKET_CONNECTOR_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/net/websocket_handshake.h"
#include "engine/url/url.h"

namespace content {

class FrameHost;

// Hears how a handshake ended: accepted (with the server's answer and the open connection), or
// failed with a network error (and the server's answer when there was one).
class WebSocketHandshakeClient {
 public:
  virtual ~WebSocketHandshakeClient() = default;
  virtual void OnConnectionEstablished(net::WebSocketHandshakeResult result) = 0;
  virtual void OnFailure(int net_error, const net::WebSocketHandshakeResult& result) = 0;
};

// Performs the handshake of `url` with `headers` and tells `client`; runs at most once.
using WebSocketFactory =
    base::OnceCallback<void(const url::Url& url,
                            std::vector<std::pair<std::string, std::string>> headers,
                            std::unique_ptr<WebSocketHandshakeClient> client)>;

// `headers` (a page's Origin and protocols) go before any the browser client adds.
void ConnectWebSocket(FrameHost* frame,
                      const url::Url& url,
                      const url::Url& site_for_cookies,
                      std::unique_ptr<WebSocketHandshakeClient> client,
                      std::vector<std::pair<std::string, std::string>> headers = {});

}  // namespace content

#endif  // ENGINE_CONTENT_WEBSOCKET_CONNECTOR_H_
