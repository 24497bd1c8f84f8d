#include "src/api/script_session_impl.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/v8/arguments.h"
#include "src/api/contents_names.h"
#include "src/api/frame_object.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_function.h"
#include "src/bindings/value_converter.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

v8::Local<v8::FunctionTemplate> SessionClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &ScriptSessionImpl::kWrapperInfo,
                                  /*constructor=*/nullptr, /*build=*/nullptr,
                                  GetEmitterObjectTemplate(isolate));
}

// The answer function's call: an answer that is no text still answers, as a refusal, so that
// what waits on it never waits on a mistake it cannot see.
void RunAnswer(const ScriptSession::AnswerCallback& answer, v8_helpers::Arguments* arguments) {
  std::string text;
  if (!arguments->GetNext(&text)) {
    arguments->ThrowError();
    answer.Run(std::string());
    return;
  }
  answer.Run(text);
}

}  // namespace

// static
ScriptSessionImpl* ScriptSessionImpl::ForContext(SessionContext* session) {
  if (auto* existing = static_cast<ScriptSessionImpl*>(ScriptSessionFromContext(session)))
    return existing;
  auto made = std::make_unique<ScriptSessionImpl>();
  ScriptSessionImpl* script_session = made.get();
  ScriptSessionAttach(session, std::move(made));
  return script_session;
}

ScriptSessionImpl::ScriptSessionImpl() = default;

ScriptSessionImpl::~ScriptSessionImpl() = default;

v8::Local<v8::Object> ScriptSessionImpl::GetOrCreateWrapper(v8::Isolate* isolate) {
  return wrapper_.GetOrCreate(isolate, SessionClassTemplate(isolate));
}

bool ScriptSessionImpl::Emit(std::string_view event_name,
                             const base::Value::Dict& details,
                             content::FrameHost* frame) {
  return EmitWithDetails(event_name, details, frame, nullptr);
}

bool ScriptSessionImpl::EmitWithCallback(std::string_view event_name,
                                         const base::Value::Dict& details,
                                         content::FrameHost* frame,
                                         AnswerCallback answer) {
  return EmitWithDetails(event_name, details, frame, &answer);
}

bool ScriptSessionImpl::EmitWithDetails(std::string_view event_name,
                                        const base::Value::Dict& details,
                                        content::FrameHost* frame,
                                        const AnswerCallback* answer) {
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return false;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = wrapper_.Get();
  v8::Local<v8::Context> context;
  if (!wrapper->GetCreationContext().ToLocal(&context))
    return false;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> script_details = NativeValueToScript(isolate, base::Value(details.Clone()));
  if (script_details.IsEmpty() || !script_details->IsObject())
    return false;
  if (frame) {
    ScriptDictionary(isolate, script_details.As<v8::Object>())
        .Set(kFrameKey, FrameObject::ToScript(isolate, frame));
  }
  std::vector<v8::Local<v8::Value>> arguments = {script_details};
  if (answer) {
    v8::Local<v8::Function> function = CreateScriptFunctionFromCallback(
        isolate, base::BindRepeating(&RunAnswer, *answer), /*one_time=*/false);
    if (function.IsEmpty())
      return false;
    arguments.push_back(function);
  }
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty())
    return false;
  EmitEventWithArguments(isolate, wrapper, event_name, event.wrapper, std::move(arguments));
  return event.native->default_prevented();
}

}  // namespace brindlex
