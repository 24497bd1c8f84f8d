/*
 * Binds native functions of three signatures to script objects and builds script objects from
 * native data. The binders pass their function pointer, with its exact type, to SetScriptMethod.
 * The two object helpers work in the isolate's current context and open no TryCatch, so an
 * exception stays pending for the caller.
 */
#include "src/startup/script_method_binders.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"

namespace brindlex {

bool SetScriptMethodSecond(const v8_helpers::Dictionary& target,
                           std::string_view name,
                           v8::Local<v8::Value> (*function)(v8::Isolate* isolate)) {
  return SetScriptMethod(target, name, function);
}

bool SetScriptMethodThird(const v8_helpers::Dictionary& target,
                          std::string_view name,
                          void (*function)(const std::string& first, const std::string& second)) {
  return SetScriptMethod(target, name, function);
}

bool SetScriptMethodFourth(const v8_helpers::Dictionary& target,
                           std::string_view name,
                           void (*function)(const std::string& text)) {
  return SetScriptMethod(target, name, function);
}

v8::Local<v8::Object> StringMapToScriptObject(v8::Isolate* isolate,
                                              const std::map<std::string, std::string>& map) {
  // The handles made per entry die with this scope; Escape carries the finished object into the
  // caller's scope.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  for (const auto& [key, value] : map) {
    v8::Local<v8::String> script_key = v8_helpers::StringToV8(isolate, key);
    v8::Local<v8::String> script_value = v8_helpers::StringToV8(isolate, value);
    // A text too long for the engine is left out.
    if (script_key.IsEmpty() || script_value.IsEmpty())
      continue;
    // Nothing means the set threw. Going on would call the engine with that exception pending, so
    // the loop ends with the object partly filled.
    if (object->Set(context, script_key, script_value).IsNothing())
      break;
  }
  return scope.Escape(object);
}

bool ObjectSetNamedValue(const v8_helpers::Dictionary& object,
                         const char* name,
                         const v8_helpers::Dictionary& value) {
  CHECK(name);
  v8::Isolate* isolate = object.isolate();
  v8::Local<v8::String> key = v8_helpers::StringToV8(isolate, name);
  // A name the engine cannot turn into a string ends the process here instead of reaching Set as
  // an empty handle.
  CHECK(!key.IsEmpty());
  return object.GetHandle()
      ->Set(isolate->GetCurrentContext(), key, value.GetHandle())
      .FromMaybe(false);
}

}  // namespace brindlex
