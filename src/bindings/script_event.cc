#include "src/bindings/script_event.h"

#include "src/bindings/object_template_builder.h"

namespace brindlex {

ScriptEventObject::ScriptEventObject() = default;

ScriptEventObject::~ScriptEventObject() = default;

void ScriptEventObject::BuildClassTemplate(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template) {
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

}  // namespace brindlex
