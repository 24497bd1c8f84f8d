// Dictionary: named properties of one script object, read and written through Converter<T>.
//
//   v8_helpers::Dictionary options(isolate, object);
//   std::string title;
//   if (!options.Get("title", &title)) ...
//   options.Set("width", 800);
//
// Get reads with an ordinary property read (getters and the prototype chain included); a missing
// property reads as undefined and the converter decides, so Get of a missing string is false. A
// Get that fails leaves `out` untouched. Set stores with an ordinary assignment (setters run) and
// answers whether the engine stored it. A getter or setter that throws leaves its exception
// pending and makes the call answer false.
//
// A Dictionary is a pair of isolate and local handle: it lives inside one handle scope and is
// never kept across calls. Threading: on the isolate's thread, with a context entered.
#ifndef ENGINE_V8_DICTIONARY_H_
#define ENGINE_V8_DICTIONARY_H_

#include <v8.h>

#include <optional>
#include <string_view>

#include "engine/v8/converter.h"

namespace v8_helpers {

class Dictionary {
 public:
  // A dictionary for `isolate` that has no object yet (IsEmpty()).
  explicit Dictionary(v8::Isolate* isolate);
  Dictionary(v8::Isolate* isolate, v8::Local<v8::Object> object);
  Dictionary(const Dictionary&);
  Dictionary& operator=(const Dictionary&);
  ~Dictionary();

  // A dictionary on a new empty object of the current context.
  static Dictionary CreateEmpty(v8::Isolate* isolate);

  template <typename T>
  bool Get(std::string_view key, T* out) const {
    v8::Local<v8::Value> value;
    if (!GetValue(key, &value))
      return false;
    return ConvertFromV8(isolate_, value, out);
  }

  // Whether the object has `key`, its own or inherited (a proxy's trap may throw: false, with the
  // exception pending).
  bool Has(std::string_view key) const;

  // The value under `key` converted: nothing when the object lacks the key, or when its value
  // does not convert. A presence test, then a read, then the conversion.
  template <typename T>
  std::optional<T> GetIfPresent(std::string_view key) const {
    T value;
    if (!Has(key) || !Get(key, &value))
      return std::nullopt;
    return value;
  }

  template <typename T>
  bool Set(std::string_view key, const T& value) {
    v8::Local<v8::Value> script_value;
    if (!TryConvertToV8(isolate_, value, &script_value))
      return false;
    return SetValue(key, script_value);
  }

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Object> GetHandle() const { return object_; }
  bool IsEmpty() const { return object_.IsEmpty(); }

 private:
  bool GetValue(std::string_view key, v8::Local<v8::Value>* out) const;
  bool SetValue(std::string_view key, v8::Local<v8::Value> value);

  v8::Isolate* isolate_;
  v8::Local<v8::Object> object_;
};

// Any object (arrays and functions included) makes a dictionary; nothing else does.
template <>
struct Converter<Dictionary> {
  static constexpr std::string_view kExpected = "an object";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const Dictionary& value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, Dictionary* out);
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_DICTIONARY_H_
