// The engine's remote-debugging server: HTTP and WebSocket on a listening socket the embedder
// makes (on the loopback address), on a thread of its own.
//
// HTTP (one request per connection):
//   GET /json/version        the product, protocol version, user agent, script engine version and
//                            the browser target's WebSocket URL
//   GET /json, /json/list    every page target: id, type, title, url, webSocketDebuggerUrl
//   GET /                    the embedder's discovery page
// WebSocket:
//   /devtools/page/<id>      one page target's protocol (DevToolsAgentHost)
//   /devtools/browser/<id>   the browser target: Browser.getVersion, Target.getTargets,
//                            Target.getTargetInfo, Target.attachToTarget with flat sessions (the
//                            page's messages then carry their session's id), detachFromTarget;
//                            the embedder sees each command first (HandleCommand).
//
// What it refuses: a peer that is not on a loopback address (closed at once); a Host header that
// names neither localhost nor an IP literal (a page of another site reaching the server through a
// name that resolves to the loopback address); a WebSocket request whose Origin header the
// command line's kRemoteAllowOriginsSwitch does not list (a page of some site that opens a
// socket to the server). A malformed request is answered 400, an unknown path 404.
//
// On start it writes kDevToolsActivePortFileName into its output folder (the port, a line break,
// the browser target's path) and tells the standard error stream where it listens.
//
// Threading: started on the UI thread; the sockets live on the server's thread, the targets and
// the embedder's delegate on the UI thread.
#ifndef ENGINE_CONTENT_DEVTOOLS_HTTP_HANDLER_H_
#define ENGINE_CONTENT_DEVTOOLS_HTTP_HANDLER_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/net/tcp_server_socket.h"

namespace content {

// The file in the output folder that tells clients where the server listens.
inline constexpr char kDevToolsActivePortFileName[] = "DevToolsActivePort";
// The answer to a Host header that is neither localhost nor an IP literal.
inline constexpr char kDevToolsHostRefusal[] =
    "Host header is specified and is not an IP address or localhost.";

// Makes the server's listening socket; called once, on the server's thread.
class DevToolsSocketFactory {
 public:
  virtual ~DevToolsSocketFactory() = default;
  // Null when the socket cannot listen.
  virtual std::unique_ptr<net::TcpServerSocket> CreateForHttpServer() = 0;
};

// The embedder's answers to the server's questions. UI thread.
class DevToolsManagerDelegate {
 public:
  virtual ~DevToolsManagerDelegate() = default;
  // A command of a browser-target client, before the engine's own handling: the delegate runs
  // `not_handled` with the message to leave it to the engine, or lets it go unrun (the command
  // then gets no answer).
  using NotHandledCallback = base::OnceCallback<void(std::string message)>;
  virtual void HandleCommand(std::string_view message, NotHandledCallback not_handled) = 0;
  // The HTML of the page at "/".
  virtual std::string GetDiscoveryPageHTML() = 0;
};

// Starts the server, once per process (a second call does nothing). `delegate` lives as long as
// the process. `frontend_dir` is where a bundled front end would be served from; empty: none.
void StartRemoteDebuggingServer(std::unique_ptr<DevToolsSocketFactory> socket_factory,
                                const base::FilePath& output_dir,
                                const base::FilePath& frontend_dir,
                                DevToolsManagerDelegate* delegate);

// Whether a Host header value (a name or literal with an optional port) may reach the server.
bool IsDevToolsHostAllowed(std::string_view host);

}  // namespace content

#endif  // ENGINE_CONTENT_DEVTOOLS_HTTP_HANDLER_H_
