#include "src/bindings/script_event.h"

#include "src/bindings/object_template_builder.h"

namespace brindlex {

ScriptEventObject::ScriptEventObject() = default;

ScriptEventObject::~ScriptEventObject() = default;

namespace {

// With or without `new`: an object that the call handler answers replaces the receiver the engine
// made, so every event carries a native object.
void ConstructScriptEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ScriptEvent event = CreateScriptEvent(info.GetIsolate());
  if (!event.IsEmpty())
    info.GetReturnValue().Set(event.wrapper);
}

}  // namespace

void ScriptEventObject::BuildClassTemplate(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template) {
  class_template->SetCallHandler(&ConstructScriptEvent);
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kScriptEventTypeName)
      .SetMethod(kPreventDefaultMethodName, &ScriptEventObject::PreventDefault)
      .SetProperty(kDefaultPreventedPropertyName, &ScriptEventObject::default_prevented);
}

ScriptEvent CreateScriptEvent(v8::Isolate* isolate) {
  // The wrapper owns the event from here on; GetWrapper() deletes it when no wrapper can be made.
  auto* native = new ScriptEventObject();
  v8::Local<v8::Object> wrapper;
  if (!native->GetWrapper(isolate).ToLocal(&wrapper))
    return {};
  return {wrapper, native};
}

v8::Local<v8::Function> ScriptEventConstructor(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::FunctionTemplate> class_template =
      v8_helpers::GetWrappableClassTemplate(isolate, &ScriptEventObject::kWrapperInfo);
  if (class_template.IsEmpty()) {
    // The first event makes the class template; the event itself is left to the collector.
    CreateScriptEvent(isolate);
    class_template =
        v8_helpers::GetWrappableClassTemplate(isolate, &ScriptEventObject::kWrapperInfo);
  }
  v8::Local<v8::Function> constructor;
  if (class_template.IsEmpty() || !class_template->GetFunction(context).ToLocal(&constructor))
    return {};
  return handle_scope.Escape(constructor);
}

}  // namespace brindlex
