// ScriptDictionary: named properties of one script object, read and written by value type.
//
//   ScriptDictionary options(isolate);                    // no object yet
//   if (!DictionaryFromValue(isolate, value, &options))   // any object: plain, array, function
//     return args->ThrowTypeError(...);
//   bool resizable = true;                                 // the default
//   options.Get("resizable", &resizable);                  // absent or unusable: stays true
//
//   ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
//   result.Set("width", 800);
//   args->Return(result);
//
// Keys. A constant key (a literal, a constexpr std::string_view or a zero-terminated text) is
// tested for presence first, with the engine's has-property test (the `in` operator: inherited
// properties count): an absent key leaves the destination untouched and runs no conversion. A key
// built at run time is passed as a DictionaryKeyObject and reads without that test: an absent
// property reads as undefined and the conversion decides (text, enumeration and most records
// refuse undefined; the boolean conversion gives false). Each operation makes the key's engine
// string anew (a normal, not internalised, string); keys are not cached.
//
// Get: has-property test (constant keys), an ordinary property read (getters run), then the value
// type's conversion (DictionaryValueConversion below). False when the key is absent, the read
// threw or the conversion refused; the destination then keeps its value. Set: converts the value
// first, then stores it with an ordinary assignment (setters on the object and its prototypes
// run); true only when the engine stored it. A getter or setter that throws leaves its exception
// pending, so the calling script sees it when the native method returns. A dictionary with no
// object reads and writes nothing (false).
//
// Value types, as read (script to native) and written (native to script):
//   bool, int32_t, double, float, std::string (UTF-8; also wide texts), std::u16string
//                             the binding helpers' converters (v8_helpers::Converter)
//   base::FilePath            FilePathFromValue / FilePathToValue (file_path_converter.h)
//   std::vector<std::string>  StringListFromValue / script array of strings (also lists of wide
//                             texts: on this system both are UTF-8 texts converted alike)
//   std::vector<std::u16string>   Utf16ListFromValue / script array of strings
//   std::vector<base::FilePath>   array of strings without NUL characters / array of strings
//   any ParsedUrl type        UrlFromValue / the URL's text
//   enumerations with ScriptEnumNames   LookupEnumByName / the value's name
//   ScriptDictionary          DictionaryFromValue / its object
//   base::Value, base::Value::Dict   ScriptToNativeValue, ScriptToNativeDictionary /
//                             NativeValueToScript (value_converter.h)
//   v8::Local<v8::Value>      as is, undefined included, both ways
//   anything else with a v8_helpers::Converter (wrapped objects, records of the script API)
//
// A ScriptDictionary is a pair of isolate and local handle: copies name the same object, nothing
// is deep-copied, and it lives inside the handle scope its object came from; never keep one across
// calls. Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_SCRIPT_DICTIONARY_H_
#define SRC_BINDINGS_SCRIPT_DICTIONARY_H_

#include <v8.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/values.h"
#include "engine/v8/converter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/script_list_converter.h"
#include "src/bindings/url_converter.h"
#include "src/bindings/value_converter.h"

namespace brindlex {

class ScriptDictionary {
 public:
  // A dictionary for `isolate` without an object (IsEmpty()), to be filled by DictionaryFromValue.
  explicit ScriptDictionary(v8::Isolate* isolate) : isolate_(isolate) {}
  ScriptDictionary(v8::Isolate* isolate, v8::Local<v8::Object> object)
      : isolate_(isolate), object_(object) {}
  ScriptDictionary(const ScriptDictionary&) = default;
  ScriptDictionary& operator=(const ScriptDictionary&) = default;
  ~ScriptDictionary() = default;

  // A dictionary on a new empty object made in the isolate's current context.
  static ScriptDictionary CreateEmpty(v8::Isolate* isolate);

  // ScriptDictionaryGet and ScriptDictionarySet with a constant key.
  template <typename T>
  bool Get(std::string_view key, T* out) const;
  template <typename T>
  bool Set(std::string_view key, const T& value) const;

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Object> GetHandle() const { return object_; }
  bool IsEmpty() const { return object_.IsEmpty(); }

 private:
  v8::Isolate* isolate_;
  v8::Local<v8::Object> object_;
};

// A key built at run time, held by the caller for the length of the call. See the file comment:
// it reads without the presence test.
class DictionaryKeyObject {
 public:
  explicit DictionaryKeyObject(const std::string& text) : text_(text) {}
  // The key refers to the caller's text, which must outlive it.
  explicit DictionaryKeyObject(std::string&&) = delete;
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// True when `value` is an object of any kind (plain object, array, function, wrapper); `out` then
// names it. False otherwise, `out` unchanged.
bool DictionaryFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* out);

// How each value type is read and written (see the file comment). The primary template uses the
// binding helpers' converter; the specialisations below are the types whose script-API rules
// differ from it.
template <typename T, typename Enable = void>
struct DictionaryValueConversion {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, T* out) {
    return v8_helpers::ConvertFromV8(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const T& value) {
    return v8_helpers::ConvertToV8(isolate, value);
  }
};

template <>
struct DictionaryValueConversion<v8::Local<v8::Value>> {
  static bool FromScript(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         v8::Local<v8::Value>* out) {
    *out = value;
    return true;
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    return value;
  }
};

template <>
struct DictionaryValueConversion<base::FilePath> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out) {
    return FilePathFromValue(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::FilePath& value) {
    return FilePathToValue(isolate, value);
  }
};

template <>
struct DictionaryValueConversion<std::vector<std::string>> {
  static bool FromScript(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<std::string>* out) {
    return StringListFromValue(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate,
                                       const std::vector<std::string>& value) {
    return StringListToValue(isolate, value);
  }
};

template <>
struct DictionaryValueConversion<std::vector<std::u16string>> {
  static bool FromScript(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<std::u16string>* out) {
    return Utf16ListFromValue(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate,
                                       const std::vector<std::u16string>& value) {
    return Utf16ListToValue(isolate, value);
  }
};

template <>
struct DictionaryValueConversion<std::vector<base::FilePath>> {
  static bool FromScript(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::vector<base::FilePath>* out) {
    return ListFromScriptArray(isolate, value, &v8_helpers::ConvertFromV8<base::FilePath>, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate,
                                       const std::vector<base::FilePath>& value) {
    return FilePathListToValue(isolate, value);
  }
};

template <typename Url>
struct DictionaryValueConversion<Url, std::enable_if_t<ParsedUrl<Url>>> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, Url* out) {
    return UrlFromValue(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const Url& value) {
    return UrlToValue(isolate, value);
  }
};

template <typename Enum>
struct DictionaryValueConversion<Enum, std::enable_if_t<HasScriptEnumNames<Enum>>> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, Enum* out) {
    return LookupEnumByName(isolate, value, ScriptEnumNames<Enum>::kTable, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, Enum value) {
    return NamedValueToScript(isolate, ScriptEnumNames<Enum>::kTable, value);
  }
};

template <>
struct DictionaryValueConversion<base::Value> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value* out) {
    return ScriptToNativeValue(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::Value& value) {
    return NativeValueToScript(isolate, value);
  }
};

template <>
struct DictionaryValueConversion<base::Value::Dict> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Value::Dict* out) {
    return ScriptToNativeDictionary(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::Value::Dict& value) {
    return NativeValueToScript(isolate, base::Value(value.Clone()));
  }
};

template <>
struct DictionaryValueConversion<ScriptDictionary> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* out) {
    return DictionaryFromValue(isolate, value, out);
  }
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const ScriptDictionary& value) {
    return value.GetHandle();
  }
};

namespace internal {

// The raw steps of the family; the value conversions stay in the templates.
bool ReadPresentProperty(const ScriptDictionary& dictionary,
                         std::string_view key,
                         v8::Local<v8::Value>* out);
bool ReadProperty(const ScriptDictionary& dictionary,
                  std::string_view key,
                  v8::Local<v8::Value>* out);
bool WriteProperty(const ScriptDictionary& dictionary,
                   std::string_view key,
                   v8::Local<v8::Value> value);

}  // namespace internal

template <typename T>
bool ScriptDictionaryGet(const ScriptDictionary& dictionary, std::string_view key, T* out) {
  v8::Local<v8::Value> value;
  if (!internal::ReadPresentProperty(dictionary, key, &value))
    return false;
  return DictionaryValueConversion<T>::FromScript(dictionary.isolate(), value, out);
}

template <typename T>
bool ScriptDictionaryGet(const ScriptDictionary& dictionary, DictionaryKeyObject key, T* out) {
  v8::Local<v8::Value> value;
  if (!internal::ReadProperty(dictionary, key.text(), &value))
    return false;
  return DictionaryValueConversion<T>::FromScript(dictionary.isolate(), value, out);
}

template <typename T>
bool ScriptDictionarySet(const ScriptDictionary& dictionary, std::string_view key, const T& value) {
  if (dictionary.IsEmpty())
    return false;
  v8::Local<v8::Value> script_value =
      DictionaryValueConversion<T>::ToScript(dictionary.isolate(), value);
  if (script_value.IsEmpty())
    return false;
  return internal::WriteProperty(dictionary, key, script_value);
}

template <typename T>
bool ScriptDictionarySet(const ScriptDictionary& dictionary,
                         DictionaryKeyObject key,
                         const T& value) {
  return ScriptDictionarySet(dictionary, key.text(), value);
}

template <typename T>
bool ScriptDictionary::Get(std::string_view key, T* out) const {
  return ScriptDictionaryGet(*this, key, out);
}

template <typename T>
bool ScriptDictionary::Set(std::string_view key, const T& value) const {
  return ScriptDictionarySet(*this, key, value);
}

}  // namespace brindlex

// So that bound native methods take and return dictionaries like any other value.
template <>
struct v8_helpers::Converter<brindlex::ScriptDictionary> {
  static constexpr std::string_view kExpected = "an object";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const brindlex::ScriptDictionary& value);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::ScriptDictionary* out);
};

#endif  // SRC_BINDINGS_SCRIPT_DICTIONARY_H_
