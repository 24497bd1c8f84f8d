// InterceptedWebSocket: the opening handshake of a frame's web socket on its way past the
// session's web-request listeners (request_stage_handler.h), as an intercepted request's
// (intercepted_request.h). A session whose web-request object has any listener sees every
// handshake of its frames before it is made (WebSocketInterceptionWanted); WebSocketCreate
// then walks it through the stages, with a request id of the process's counter:
//   1. request start: a cancel fails the handshake with net::ERR_BLOCKED_BY_CLIENT before it
//      reaches the server; a redirect answer is ignored (a web socket follows none) and the
//      handshake goes to the URL it asked for;
//   2. request headers: a listener may replace the header lines the browser adds (the page's
//      Origin and protocols go as the page gave them); then the headers-sent notice, and the
//      handshake is made;
//   3. response headers, once the server accepted: a cancel closes the connection and fails the
//      handshake with net::ERR_BLOCKED_BY_CLIENT; a listener's other headers change nothing the
//      page sees (the page gets the server's answer as it came);
//   4. the response-started notice, the completed notice with net::ERR_WS_UPGRADE, and the open
//      connection goes to the page; a handshake the server or the network refused gets the
//      failed notice with its error.
// Only the handshake passes here; the frames of the open socket never do.
//
// Ownership: a handshake owns itself until it ends. Threading: UI thread.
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

// True when the session of `frame`'s process has a web-request listener.
// TODO: or when the extension layer's web-request proxy takes the session's sockets.
bool WebSocketInterceptionWanted(content::FrameHost* frame);

// Walks the handshake of `frame` past its session's listeners, then has `factory` make it.
void WebSocketCreate(content::FrameHost* frame,
                     content::WebSocketFactory factory,
                     const url::Url& url,
                     const url::Url& site_for_cookies,
                     const std::optional<std::string>& user_agent,
                     std::unique_ptr<content::WebSocketHandshakeClient> handshake_client);

}  // namespace brindlex

#endif  // SRC_BROWSER_INTERCEPTED_WEB_SOCKET_H_
