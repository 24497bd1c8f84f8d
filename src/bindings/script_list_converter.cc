#include "src/bindings/script_list_converter.h"

namespace brindlex {
namespace {

template <typename T>
bool ElementFromScript(v8::Isolate* isolate, v8::Local<v8::Value> element, T* out) {
  return v8_helpers::ConvertFromV8(isolate, element, out);
}

template <typename T>
v8::Local<v8::Value> ElementToScript(v8::Isolate* isolate, const T& element) {
  return v8_helpers::ConvertToV8(isolate, element);
}

}  // namespace

bool StringListFromValue(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<std::string>* out) {
  return ListFromScriptArray(isolate, value, &ElementFromScript<std::string>, out);
}

bool Utf16ListFromValue(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        std::vector<std::u16string>* out) {
  return ListFromScriptArray(isolate, value, &ElementFromScript<std::u16string>, out);
}

v8::Local<v8::Value> StringListToValue(v8::Isolate* isolate, const std::vector<std::string>& list) {
  return ScriptArrayFromList(isolate, list, &ElementToScript<std::string>);
}

v8::Local<v8::Value> Utf16ListToValue(v8::Isolate* isolate,
                                      const std::vector<std::u16string>& list) {
  return ScriptArrayFromList(isolate, list, &ElementToScript<std::u16string>);
}

}  // namespace brindlex
