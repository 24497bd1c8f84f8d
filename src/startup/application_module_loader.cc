/*
 * Runs the built-in script that makes the application module available to require. The member
 * names are copied into a JavaScript array, the script is compiled as a function of three
 * parameters, and it is called once with the matching values.
 */
#include "src/startup/application_module_loader.h"

#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "engine/v8/try_catch.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/builtin_scripts.h"

namespace brindlex {

void InstallApplicationModule(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              v8::Local<v8::Function> require) {
  InstallApplicationModule(context, process, require, ApplicationModuleNames());
}

void InstallApplicationModule(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              v8::Local<v8::Function> require,
                              std::span<const std::string> names) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // Must exist before the script is compiled, so that an exception from compiling or running it is
  // caught here and not left pending for the caller.
  v8_helpers::TryCatch try_catch(isolate);
  v8::Local<v8::Array> module_names = v8::Array::New(isolate, static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    module_names
        ->CreateDataProperty(context, static_cast<uint32_t>(i),
                             v8_helpers::StringToV8(isolate, names[i]))
        .Check();
  }
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate, "process"),
                                        v8_helpers::StringToV8(isolate, "require"),
                                        v8_helpers::StringToV8(isolate, "moduleNames")};
  // Matched to `parameters` by position; a new entry belongs at the same place in both arrays, and
  // the count passed to Call() grows with them.
  v8::Local<v8::Value> argv[] = {process, require, module_names};
  v8::Local<v8::Function> script;
  // The call is made only if compiling gave a function. An empty result means that the script
  // threw; a script that returns undefined still gives a value.
  if (!CompileBuiltinScript(context, kApplicationModuleScriptId, parameters).ToLocal(&script) ||
      script->Call(context, v8::Undefined(isolate), 3, argv).IsEmpty()) {
    LOG(ERROR) << "the application module could not be installed: "
               << (try_catch.HasCaught() ? try_catch.GetStackTrace() : "not built in");
  }
}

}  // namespace brindlex
