// The local debugging endpoint: the engine's remote-debugging server (devtools_http_handler.h),
// which the before-main-loop start-up stage starts when the command line asks for a debugging
// port (kRemoteDebuggingPortSwitch), on the loopback address only; or, for the pipe switch, the
// protocol over the two descriptors the starting program handed over (devtools_pipe_handler.h).
//
//   brindlex --remote-debugging-port=9222 app/     # http://127.0.0.1:9222/json/list
//
// The port is the switch's decimal value when it lies in 0 to 65534, else 0 (the system picks
// one); the session-data folder (path key 11002) gets the file that names the port. Without the
// switch no endpoint opens: a port that any program of the machine could reach would let it drive
// the application.
//
// Threading: UI thread; the socket factory runs on the server's thread.
#ifndef SRC_BROWSER_DEBUGGING_ENDPOINT_H_
#define SRC_BROWSER_DEBUGGING_ENDPOINT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/content/devtools_http_handler.h"

namespace brindlex {

// The address the endpoint listens on.
inline constexpr char kDebuggingEndpointAddress[] = "127.0.0.1";
// The browser-close command of the protocol: it quits the application and is never answered.
inline constexpr std::string_view kBrowserCloseMethod = "Browser.close";
static_assert(kBrowserCloseMethod.size() == 13);

// Starts the endpoint for the command line's port switch.
void StartDebuggingEndpoint();

// Remote debugging over the pipe of descriptors 3 and 4 (kRemoteDebuggingPipeSwitch): false when
// the process did not inherit them. `on_close` runs (on the pipe's thread) when the client's end
// closes. Stopping ends the pipe's thread.
bool StartDebuggingPipe(base::OnceClosure on_close);
void StopDebuggingPipe();

// The port a value of the port switch asks for: the value in 0 to 65534, else 0.
uint16_t DebuggingPortFromSwitch(std::string_view value);

// Makes the endpoint's listening socket: `address`, `port`, a backlog of 10 connections.
class LoopbackSocketFactory : public content::DevToolsSocketFactory {
 public:
  LoopbackSocketFactory(std::string address, uint16_t port)
      : address_(std::move(address)), port_(port) {}

  // content::DevToolsSocketFactory:
  std::unique_ptr<net::TcpServerSocket> CreateForHttpServer() override;

 private:
  const std::string address_;
  const uint16_t port_;
};

// The runtime's answers to the engine's DevTools manager questions: Browser.close quits the
// application (unanswered); every other command goes back to the engine as it came.
class DevToolsManagerHooks : public content::DevToolsManagerDelegate {
 public:
  // content::DevToolsManagerDelegate:
  void HandleCommand(std::string_view message, NotHandledCallback not_handled) override;
  std::string GetDiscoveryPageHTML() override;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_DEBUGGING_ENDPOINT_H_
