// The browser client's answers for a frame's web sockets: a session with a web-request listener
// sees every handshake of its frames before it is made (WebSocketInterceptionWanted), and the
// listener's verdict decides (InterceptedWebSocketStart): a handshake that goes on is made with
// the session's user agent; a cancelled one, or one whose verdict is let go, fails with
// net::ERR_BLOCKED_BY_CLIENT without reaching the server; a redirect answer is ignored (a web
// socket follows none) and the handshake goes on to the URL it asked for.
//
// Threading: UI thread.
#ifndef SRC_BROWSER_INTERCEPTED_WEB_SOCKET_H_
#define SRC_BROWSER_INTERCEPTED_WEB_SOCKET_H_

#include <memory>
#include <optional>
#include <string>

#include "engine/content/websocket_connector.h"
#include "engine/url/url.h"

namespace content {
class FrameHost;
}  // namespace content

namespace brindlex {

class ScriptRequestInterceptor;

// True when the session of `frame`'s process has a web-request listener.
// TODO: or when the extension layer's web-request proxy takes the session's sockets.
bool WebSocketInterceptionWanted(content::FrameHost* frame);

// Hands the handshake of `frame` to its session's listener, then to `factory`.
void WebSocketCreate(content::FrameHost* frame,
                     content::WebSocketFactory factory,
                     const url::Url& url,
                     const url::Url& site_for_cookies,
                     const std::optional<std::string>& user_agent,
                     std::unique_ptr<content::WebSocketHandshakeClient> handshake_client);

void InterceptedWebSocketStart(ScriptRequestInterceptor* interceptor,
                               content::WebSocketFactory factory,
                               const url::Url& url,
                               const std::optional<std::string>& user_agent,
                               std::unique_ptr<content::WebSocketHandshakeClient> handshake_client);

}  // namespace brindlex

#endif  // SRC_BROWSER_INTERCEPTED_WEB_SOCKET_H_
