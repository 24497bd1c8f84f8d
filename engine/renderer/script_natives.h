// How the natives of a web-interface script are made: named functions set on its natives object,
// each with the same data.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_SCRIPT_NATIVES_H_
#define ENGINE_RENDERER_SCRIPT_NATIVES_H_

#include <v8.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace content {

using NativeFunction = std::pair<const char*, v8::FunctionCallback>;

// Sets each function on `natives` under its name; `data` is every function's data.
inline void SetNativeFunctions(v8::Local<v8::Context> context,
                               v8::Local<v8::Object> natives,
                               std::initializer_list<NativeFunction> functions,
                               v8::Local<v8::Value> data = v8::Local<v8::Value>()) {
  v8::Isolate* isolate = context->GetIsolate();
  for (const auto& [name, callback] : functions) {
    natives
        ->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(),
              v8::Function::New(context, callback, data).ToLocalChecked())
        .Check();
  }
}

// Node ids (or other small numbers) as a script array of the current context.
inline v8::Local<v8::Array> IdArray(v8::Isolate* isolate, const std::vector<int>& ids) {
  std::vector<v8::Local<v8::Value>> values;
  values.reserve(ids.size());
  for (const int id : ids)
    values.push_back(v8::Integer::New(isolate, id));
  return v8::Array::New(isolate, values.data(), values.size());
}

}  // namespace content

#endif  // ENGINE_RENDERER_SCRIPT_NATIVES_H_
