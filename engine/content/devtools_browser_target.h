// DevToolsBrowserTarget: the browser target of the DevTools protocol, for one client of the
// remote-debugging server (a WebSocket at /devtools/browser/<id>, or the debugging pipe):
// Browser.getVersion, Target.getTargets, Target.getTargetInfo, Target.setDiscoverTargets,
// Target.setAutoAttach, and page sessions through Target.attachToTarget and detachFromTarget.
// Sessions are flat: a command that names a session goes to that page (without the name), and
// what the page answers or sends carries the session's id. The embedder's delegate sees every
// command of the target's own first (DevToolsManagerDelegate::HandleCommand).
//
// Ownership: the transport owns its target; `send` runs while the target lives. Threading: UI
// thread.
#ifndef ENGINE_CONTENT_DEVTOOLS_BROWSER_TARGET_H_
#define ENGINE_CONTENT_DEVTOOLS_BROWSER_TARGET_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"

namespace content {

class DevToolsAgentHost;
class DevToolsManagerDelegate;

class DevToolsBrowserTarget {
 public:
  using SendCallback = base::RepeatingCallback<void(std::string message)>;

  // `delegate` may be null; it outlives the target.
  DevToolsBrowserTarget(DevToolsManagerDelegate* delegate, SendCallback send);
  DevToolsBrowserTarget(const DevToolsBrowserTarget&) = delete;
  DevToolsBrowserTarget& operator=(const DevToolsBrowserTarget&) = delete;
  // Detaches every session.
  ~DevToolsBrowserTarget();

  // One message of the client.
  void DispatchProtocolMessage(std::string text);

  // What Browser.getVersion answers: protocolVersion, product, userAgent, jsVersion.
  static base::Value::Dict VersionInfo();

 private:
  class Session;

  // The engine's own handling of a command (the delegate left it to the engine).
  void HandleCommand(std::string text);
  void Answer(int id, base::Value::Dict result);
  void Fail(std::optional<int> id, int code, std::string_view message);
  void Event(const std::string& method, base::Value::Dict params);
  // A page of a session went: the client hears of it, and the session goes in a later task.
  void Detached(const std::string& session_id, const std::string& target_id);

  DevToolsManagerDelegate* const delegate_;
  const SendCallback send_;
  std::map<std::string, std::unique_ptr<Session>> sessions_;
  base::WeakPtrFactory<DevToolsBrowserTarget> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_DEVTOOLS_BROWSER_TARGET_H_
