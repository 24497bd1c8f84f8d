// How the natives of a web-interface script are made: named functions set on its natives object,
// each with the same data.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_SCRIPT_NATIVES_H_
#define ENGINE_RENDERER_SCRIPT_NATIVES_H_

#include <v8.h>

#include <initializer_list>
#include <memory>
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

// What an owning handle holds, and the weak reference that frees it with its object.
template <typename T>
struct OwningHandle {
  std::unique_ptr<T> owned;
  v8::Global<v8::Object> object;
};

// A script object of `context` that owns `owned` (a decoder, a codec): its one internal field
// points at it, and it is deleted when the object is collected. Empty when the object cannot be
// made.
template <typename T>
v8::MaybeLocal<v8::Object> NewOwningHandle(v8::Local<v8::Context> context,
                                           std::unique_ptr<T> owned) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate);
  shape->SetInternalFieldCount(1);
  v8::Local<v8::Object> object;
  if (!shape->NewInstance(context).ToLocal(&object))
    return {};
  auto* handle = new OwningHandle<T>{std::move(owned), {}};
  object->SetAlignedPointerInInternalField(0, handle);
  handle->object.Reset(isolate, object);
  handle->object.SetWeak(
      handle, [](const v8::WeakCallbackInfo<OwningHandle<T>>& data) { delete data.GetParameter(); },
      v8::WeakCallbackType::kParameter);
  return object;
}

// What a handle NewOwningHandle<T>() made holds; null for a value that is no such handle. Only
// the natives' own scripts hold handles, each of one kind.
template <typename T>
T* OwnedByHandle(v8::Local<v8::Value> value) {
  if (!value->IsObject() || value.As<v8::Object>()->InternalFieldCount() != 1)
    return nullptr;
  auto* handle =
      static_cast<OwningHandle<T>*>(value.As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  return handle ? handle->owned.get() : nullptr;
}

}  // namespace content

#endif  // ENGINE_RENDERER_SCRIPT_NATIVES_H_
