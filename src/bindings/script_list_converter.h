// Lists between script arrays and native vectors.
//
//   std::vector<std::string> names;
//   if (!StringListFromValue(isolate, value, &names))
//     return args->ThrowTypeError(...);          // not an array of strings
//   v8::Local<v8::Value> array = ScriptArrayFromList(
//       isolate, names, [](v8::Isolate* isolate, const std::string& name) {
//         return v8_helpers::ConvertToV8(isolate, name);
//       });
//
// From script (ListFromScriptArray and the lists built on it): the value must be an array; its
// length is read once and each element, from index 0 up, is read with an ordinary indexed read
// (getters run, a hole reads what the prototype chain holds there, usually undefined) and handed
// to the element conversion. The first element that cannot be read or converted fails the whole
// list: the destination is replaced only when every element converted, so on failure it keeps
// its previous contents. An element getter that throws leaves its exception pending. Arrays longer
// than v8_helpers::kMaxConvertibleArrayLength are refused without reading: such an array is
// sparse, and walking it could take billions of reads.
//
// To script (ScriptArrayFromList): an array of the list's length whose elements are defined in
// order as own properties, so no setter on Array.prototype sees them. An element that converts
// to an empty handle (a string longer than the engine allows) makes the whole result empty; a
// store that the engine refuses is logged and skipped.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_SCRIPT_LIST_CONVERTER_H_
#define SRC_BINDINGS_SCRIPT_LIST_CONVERTER_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"

namespace brindlex {

// `convert` is called as bool(v8::Isolate*, v8::Local<v8::Value> element, T* out).
template <typename T, typename ElementFromScript>
bool ListFromScriptArray(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         ElementFromScript&& convert,
                         std::vector<T>* out) {
  if (value.IsEmpty() || !value->IsArray())
    return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  const uint32_t length = array->Length();
  if (length > v8_helpers::kMaxConvertibleArrayLength)
    return false;
  std::vector<T> result;
  for (uint32_t index = 0; index < length; ++index) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Value> element;
    if (!array->Get(context, index).ToLocal(&element))
      return false;
    T item{};
    if (!convert(isolate, element, &item))
      return false;
    result.push_back(std::move(item));
  }
  *out = std::move(result);
  return true;
}

// `convert` is called as v8::Local<v8::Value>(v8::Isolate*, const T&).
template <typename T, typename ElementToScript>
v8::Local<v8::Value> ScriptArrayFromList(v8::Isolate* isolate,
                                         const std::vector<T>& list,
                                         ElementToScript&& convert) {
  if (list.size() > v8_helpers::kMaxConvertibleArrayLength)
    return {};
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(list.size()));
  for (uint32_t index = 0; index < list.size(); ++index) {
    v8::Local<v8::Value> element = convert(isolate, list[index]);
    if (element.IsEmpty())
      return {};
    if (!array->CreateDataProperty(context, index, element).FromMaybe(false))
      LOG(ERROR) << "a script array refused element " << index;
  }
  return array;
}

// An array of script strings, each converted to UTF-8 (unpaired surrogates become U+FFFD).
bool StringListFromValue(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<std::string>* out);

// An array of script strings, each kept as its UTF-16 code units.
bool Utf16ListFromValue(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        std::vector<std::u16string>* out);

// An object whose own enumerable string-keyed properties all hold strings, as a map of UTF-8
// texts (arrays and functions are objects too). False, with `out` unchanged, for anything else.
bool StringMapFromValue(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        std::map<std::string, std::string>* out);

// A script array of the strings, in order; empty when a string is too long for the engine.
v8::Local<v8::Value> StringListToValue(v8::Isolate* isolate, const std::vector<std::string>& list);
v8::Local<v8::Value> Utf16ListToValue(v8::Isolate* isolate,
                                      const std::vector<std::u16string>& list);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_LIST_CONVERTER_H_
