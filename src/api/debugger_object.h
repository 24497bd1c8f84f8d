// DebuggerObject: a contents object's debugger (`contents.debugger`): the main script attaches it
// to the page's DevTools agent host and drives the DevTools protocol through it; each command's
// answer settles a promise, and the protocol's events become `message` events
// (docs/api/debugger.md).
//
//   contents.debugger.attach('1.3');
//   contents.debugger.on('message', (event, method, params, sessionId) => ...);
//   const {result} = await contents.debugger.sendCommand('Runtime.evaluate', {expression: '1+1'});
//   contents.debugger.detach();
//
// Commands carry ids counted from 1 for the object's whole life (a detach does not restart
// them); an answer settles the command of its id and nothing else, and answers for ids no longer
// waiting change nothing. A detach, or the host closing (the page went), rejects every waiting
// command in id order and then emits `detach` once.
//
// Ownership: its wrapper owns it; the contents object keeps that wrapper strongly for its own life
// (so `contents.debugger` is one object). It holds a reference on the agent host while attached
// and detaches on destruction, so the host never calls a debugger that went. Threading: the main
// thread.
#ifndef SRC_API_DEBUGGER_OBJECT_H_
#define SRC_API_DEBUGGER_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/devtools_agent_host.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapped_native_object.h"

namespace content {
class PageContents;
}

namespace brindlex {

// The class name scripts see, and its members.
inline constexpr char kDebuggerTypeName[] = "Debugger";
inline constexpr std::string_view kDebuggerAttachMethod = "attach";
inline constexpr std::string_view kDebuggerIsAttachedMethod = "isAttached";
inline constexpr std::string_view kDebuggerDetachMethod = "detach";
inline constexpr std::string_view kDebuggerSendCommandMethod = "sendCommand";
// The contents object's accessor.
inline constexpr std::string_view kContentsDebuggerProperty = "debugger";

// Events: the host closed or detach() ran, with the reason; a protocol event.
inline constexpr std::string_view kDebuggerDetachEvent = "detach";
static_assert(kDebuggerDetachEvent.size() == 6);
inline constexpr std::string_view kDebuggerMessageEvent = "message";
static_assert(kDebuggerMessageEvent.size() == 7);
inline constexpr std::string_view kDebuggerDetachReason = "target closed";
static_assert(kDebuggerDetachReason.size() == 13);

// Thrown by attach(), and rejections of sendCommand().
inline constexpr std::string_view kDebuggerAlreadyAttachedError =
    "Debugger is already attached to the target";
static_assert(kDebuggerAlreadyAttachedError.size() == 42);
inline constexpr std::string_view kDebuggerVersionError =
    "Requested protocol version is not supported";
static_assert(kDebuggerVersionError.size() == 43);
inline constexpr std::string_view kDebuggerNoTargetError = "No target available";
static_assert(kDebuggerNoTargetError.size() == 19);
inline constexpr std::string_view kDebuggerInvalidMethodError = "Invalid method";
static_assert(kDebuggerInvalidMethodError.size() == 14);
inline constexpr std::string_view kDebuggerEmptySessionError = "Empty session id is not allowed";
static_assert(kDebuggerEmptySessionError.size() == 31);
inline constexpr std::string_view kDebuggerDetachedError = "Debugger detached before it answered";
static_assert(kDebuggerDetachedError.size() == 36);
// A command whose parameters JSON cannot hold (NaN, an infinity).
inline constexpr std::string_view kDebuggerUnwritableCommandError =
    "The command's parameters cannot be written as JSON";

class DebuggerObject : public WrappedNativeObject, public content::DevToolsAgentHostClient {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kDebuggerTypeName};

  // A new object for `page` with its wrapper, in `isolate`'s current context; empty when the
  // engine cannot make the wrapper.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate, content::PageContents* page);

  DebuggerObject(const DebuggerObject&) = delete;
  DebuggerObject& operator=(const DebuggerObject&) = delete;
  ~DebuggerObject() override;

  // content::DevToolsAgentHostClient:
  void DispatchProtocolMessage(content::DevToolsAgentHost* host, std::string_view message) override;
  void AgentHostClosed(content::DevToolsAgentHost* host) override;

 private:
  explicit DebuggerObject(content::PageContents* page);

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // ([protocolVersion]) Throws when attached already, for a version the host does not speak, or
  // when the page has no agent host.
  void Attach(v8::Isolate* isolate, v8_helpers::Arguments* args);
  bool IsAttached() const;
  void Detach(v8::Isolate* isolate);
  // (method, [params], [sessionId]) A promise of the command's result.
  v8::Local<v8::Promise> SendCommand(v8::Isolate* isolate, v8_helpers::Arguments* args);

  // Lets go of the host, rejects what waits and emits the detach event.
  void OnHostGone();
  void EmitEvent(std::string_view name, std::vector<v8::Local<v8::Value>> arguments);

  base::WeakPtr<content::PageContents> page_;
  std::shared_ptr<content::DevToolsAgentHost> agent_host_;
  std::map<int32_t, ScriptPromise> pending_commands_;
  int32_t last_command_id_ = 0;
};

}  // namespace brindlex

#endif  // SRC_API_DEBUGGER_OBJECT_H_
