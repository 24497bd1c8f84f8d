/*
 * Makes a script a DevTools protocol client of one page. After a successful Attach, SendCommand
 * numbers each command, stores its promise under that number and sends the JSON to the agent host.
 * Answers and events both come back through DispatchProtocolMessage: a message with an id settles
 * the matching promise, and one without is emitted as an event. Detach by the script and closure
 * by the host both end in OnHostGone, which rejects the commands still waiting and emits the
 * detach event.
 */
#include "src/api/debugger_object.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/values.h"
#include "engine/content/page_contents.h"
#include "engine/v8/converter.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_event.h"
#include "src/bindings/value_converter.h"

namespace brindlex {
namespace {

// The protocol's JSON nests no deeper than this, either way.
constexpr size_t kProtocolNestingLimit = 200;

}  // namespace

// static
v8::Local<v8::Object> DebuggerObject::Create(v8::Isolate* isolate, content::PageContents* page) {
  v8::Local<v8::FunctionTemplate> class_template =
      GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr, &BuildClassTemplate,
                               GetEmitterObjectTemplate(isolate));
  auto* debugger = new DebuggerObject(page);
  v8::Local<v8::Object> wrapper;
  // Until the wrapper exists nothing owns the object, so it is deleted here on failure.
  if (!debugger->CreateWrapper(isolate, class_template).ToLocal(&wrapper)) {
    delete debugger;
    return {};
  }
  return wrapper;
}

// Held weakly because the page can go first; Attach then passes a null page when it asks for a
// host.
DebuggerObject::DebuggerObject(content::PageContents* page)
    : page_(page ? page->GetWeakPtr() : base::WeakPtr<content::PageContents>()) {}

// Detaches directly instead of through OnHostGone, which would reject promises and emit an event
// on an object that is being destroyed.
DebuggerObject::~DebuggerObject() {
  // The waiting promises go unsettled with their map; the host must never call back.
  if (agent_host_)
    agent_host_->DetachClient(this);
}

// static
void DebuggerObject::BuildClassTemplate(v8::Isolate* isolate,
                                        v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kDebuggerTypeName)
      .SetMethod(kDebuggerAttachMethod, &DebuggerObject::Attach)
      .SetMethod(kDebuggerIsAttachedMethod, &DebuggerObject::IsAttached)
      .SetMethod(kDebuggerDetachMethod, &DebuggerObject::Detach)
      .SetMethod(kDebuggerSendCommandMethod, &DebuggerObject::SendCommand);
}

void DebuggerObject::Attach(v8::Isolate* isolate, v8_helpers::Arguments* args) {
  std::string version;
  // The version is optional: when absent or not a string it becomes empty, and an empty version
  // skips the support check.
  if (!args->GetNext(&version))
    version.clear();
  const ScriptErrorThrower thrower(isolate);
  if (agent_host_) {
    thrower.ThrowTypeError(kDebuggerAlreadyAttachedError);
    return;
  }
  if (!version.empty() && !content::DevToolsAgentHost::IsSupportedProtocolVersion(version)) {
    thrower.ThrowTypeError(kDebuggerVersionError);
    return;
  }
  std::shared_ptr<content::DevToolsAgentHost> host =
      content::DevToolsAgentHost::GetOrCreateFor(page_.get());
  if (!host || !host->AttachClient(this)) {
    thrower.ThrowTypeError(kDebuggerNoTargetError);
    return;
  }
  // Stored only once the host has accepted this client, so a failed attach leaves the object
  // detached and free to try again.
  agent_host_ = std::move(host);
}

bool DebuggerObject::IsAttached() const {
  return agent_host_ && agent_host_->IsAttached();
}

void DebuggerObject::Detach(v8::Isolate* isolate) {
  if (!agent_host_)
    return;
  // Leaves the host before OnHostGone runs script, so that a detach listener can attach again at
  // once.
  agent_host_->DetachClient(this);
  OnHostGone();
}

// Every refusal here is a rejected promise, not an exception, so a script handles a bad argument
// and a protocol error in the same way.
v8::Local<v8::Promise> DebuggerObject::SendCommand(v8::Isolate* isolate,
                                                   v8_helpers::Arguments* args) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!agent_host_) {
    promise.RejectWithMessage(kDebuggerNoTargetError);
    return handle;
  }
  std::string method;
  if (!args->GetNext(&method)) {
    promise.RejectWithMessage(kDebuggerInvalidMethodError);
    return handle;
  }
  base::Value::Dict params;
  // Parameters that are no dictionary count as none, but the argument is consumed all the same, so
  // the session id stays third: a call with ('M', undefined, 'S') sends method M without
  // parameters to session S.
  v8::Local<v8::Value> params_value = args->PeekNext();
  if (!params_value.IsEmpty()) {
    args->Skip();
    if (!ScriptToNativeDictionary(isolate, params_value, &params))
      params.clear();
  }
  std::string session_id;
  // A session id that is given but empty is refused; one left out omits the key from the command.
  if (args->GetNext(&session_id) && session_id.empty()) {
    promise.RejectWithMessage(kDebuggerEmptySessionError);
    return handle;
  }

  // Taken only after the arguments are checked, and raised for each command, so answers that
  // arrive out of order still find their own promise.
  const int32_t id = ++last_command_id_;
  base::Value::Dict command;
  command.Set("id", id);
  command.Set("method", method);
  if (!params.empty())
    command.Set("params", std::move(params));
  if (!session_id.empty())
    command.Set("sessionId", session_id);
  std::string json;
  // Parameters nest no deeper than the script converter goes (well inside the protocol's limit);
  // what JSON cannot hold (a NaN) is refused at once rather than left unanswered.
  if (!base::JSONWriter::Write(base::Value(std::move(command)), &json)) {
    promise.RejectWithMessage(kDebuggerUnwritableCommandError);
    return handle;
  }
  pending_commands_.emplace(id, std::move(promise));
  // The answer may come while this runs (the host answers some commands itself): the host must
  // see the command after the promise waits.
  std::shared_ptr<content::DevToolsAgentHost> host = agent_host_;
  // Called through the local reference: an answer given during the call may run script that
  // detaches, which would release agent_host_ while the host is still at work.
  host->DispatchProtocolMessage(this, json);
  return handle;
}

void DebuggerObject::DispatchProtocolMessage(content::DevToolsAgentHost* host,
                                             std::string_view message) {
  v8::Isolate* isolate = this->isolate();
  if (!isolate)
    return;
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  std::optional<base::Value> parsed =
      base::JSONReader::Read(message, base::JSON_REPLACE_INVALID_CHARACTERS, kProtocolNestingLimit);
  if (!parsed || !parsed->is_dict())
    return;
  const base::Value::Dict& dict = parsed->GetDict();
  if (std::optional<int> id = dict.FindInt("id")) {
    const auto it = pending_commands_.find(*id);
    // An id that is not waiting is ignored, such as that of a command already rejected by a
    // detach.
    if (it == pending_commands_.end())
      return;
    // Leaves the map before it is settled, as settling can run script that sends another command
    // or detaches, and both change the map.
    ScriptPromise promise = std::move(it->second);
    pending_commands_.erase(it);
    if (const base::Value::Dict* error = dict.FindDict("error")) {
      const std::string* error_message = error->FindString("message");
      promise.RejectWithMessage(error_message ? *error_message : std::string());
      return;
    }
    // An answer without a result object resolves with an empty object, so the script need not test
    // for a missing value.
    const base::Value::Dict* result = dict.FindDict("result");
    RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
      promise.Resolve(NativeValueToScript(
          isolate, base::Value(result ? result->Clone() : base::Value::Dict())));
    });
    return;
  }
  // A message with neither an id nor a method is dropped.
  const std::string* method = dict.FindString("method");
  if (!method)
    return;
  const base::Value::Dict* params = dict.FindDict("params");
  const std::string* session_id = dict.FindString("sessionId");
  // Missing parameters reach the listener as an empty object and a missing session id as an empty
  // string, so it always gets the same three values after the event.
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    EmitEvent(
        kDebuggerMessageEvent,
        {v8_helpers::StringToV8(isolate, *method),
         NativeValueToScript(isolate, base::Value(params ? params->Clone() : base::Value::Dict())),
         v8_helpers::StringToV8(isolate, session_id ? *session_id : std::string())});
  });
}

void DebuggerObject::AgentHostClosed(content::DevToolsAgentHost* host) {
  OnHostGone();
}

void DebuggerObject::OnHostGone() {
  // Held until the rejections and the event are done: they may run script that attaches again.
  std::shared_ptr<content::DevToolsAgentHost> host = std::move(agent_host_);
  agent_host_.reset();
  v8::Isolate* isolate = this->isolate();
  if (!isolate)
    return;
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  // Emptied into a local map first: a rejection may run script that attaches and sends new
  // commands, which must wait in the member map and not be rejected by this loop.
  std::map<int32_t, ScriptPromise> pending = std::move(pending_commands_);
  // A moved-from map is valid but its contents are unspecified, so it is cleared explicitly.
  pending_commands_.clear();
  for (auto& [id, promise] : pending)
    promise.RejectWithMessage(kDebuggerDetachedError);
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    EmitEvent(kDebuggerDetachEvent, {v8_helpers::StringToV8(isolate, kDebuggerDetachReason)});
  });
}

// Both callers run this inside RunWithWrapper, with the arguments already converted. Without a
// wrapper or an event object nothing is emitted.
void DebuggerObject::EmitEvent(std::string_view name, std::vector<v8::Local<v8::Value>> arguments) {
  v8::Isolate* isolate = this->isolate();
  v8::Local<v8::Object> wrapper = GetWrapper();
  ScriptEvent event = CreateScriptEvent(isolate);
  if (wrapper.IsEmpty() || event.IsEmpty())
    return;
  EmitEventWithArguments(isolate, wrapper, name, event.wrapper, std::move(arguments));
}

}  // namespace brindlex
