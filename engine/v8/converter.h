// Converter<T>: moves one native value into the script engine and back.
//
//   v8::Local<v8::Value> value = v8_helpers::ConvertToV8(isolate, std::string("text"));
//   int32_t number = 0;
//   if (!v8_helpers::ConvertFromV8(isolate, value, &number)) ...
//
// Every specialisation has
//   static v8::Local<v8::Value> ToV8(v8::Isolate*, const T&);
//   static bool FromV8(v8::Isolate*, v8::Local<v8::Value>, T* out);
// and may have `static constexpr std::string_view kExpected`, the words that the argument cursor
// puts into its type errors ("a string", "an array").
//
// FromV8 never throws and never runs script, except where the value's own getters run (array
// elements are read with ordinary property reads). It leaves `out` untouched when it answers
// false, except for std::vector, whose contents are then unspecified. Acceptance rules are strict
// where a loose rule would lose information: integers must be integral and in range, strings must
// be strings; booleans follow the script language's own truthiness.
//
// ToV8 answers an empty handle only when the engine cannot hold the value (a string longer than
// the engine's maximum length); callers that hand the result to the engine check for that.
//
// Threading: on the isolate's thread, inside a handle scope and an entered context.
#ifndef ENGINE_V8_CONVERTER_H_
#define ENGINE_V8_CONVERTER_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/file_path.h"

namespace v8_helpers {

template <typename T, typename Enable = void>
struct Converter;

// What a value is, in the words of an error message: "undefined", "null", "a number", "a string",
// "a function", "an array", "an object".
std::string DescribeValueType(v8::Local<v8::Value> value);

template <>
struct Converter<bool> {
  // Never fails: the value's truthiness, as `!!value` would give it.
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, bool value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, bool* out);
};

template <>
struct Converter<int32_t> {
  static constexpr std::string_view kExpected = "a 32-bit integer";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, int32_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out);
};

template <>
struct Converter<uint32_t> {
  static constexpr std::string_view kExpected = "an unsigned 32-bit integer";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, uint32_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* out);
};

// 64-bit integers come from integral numbers in range, or from BigInts that fit. Going the other
// way they become numbers, which are exact up to 2^53.
template <>
struct Converter<int64_t> {
  static constexpr std::string_view kExpected = "an integer";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, int64_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int64_t* out);
};

template <>
struct Converter<uint64_t> {
  static constexpr std::string_view kExpected = "a non-negative integer";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, uint64_t value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint64_t* out);
};

template <>
struct Converter<float> {
  static constexpr std::string_view kExpected = "a number";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, float value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, float* out);
};

template <>
struct Converter<double> {
  static constexpr std::string_view kExpected = "a number";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, double value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out);
};

// UTF-8. Unpaired surrogates in script strings become U+FFFD.
template <>
struct Converter<std::string> {
  static constexpr std::string_view kExpected = "a string";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::string_view value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out);
};

// To the engine only, so that literals and views can be returned and stored directly.
template <>
struct Converter<std::string_view> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::string_view value);
};
template <>
struct Converter<const char*> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const char* value);
};

// UTF-16 code units as the engine holds them, unpaired surrogates included.
template <>
struct Converter<std::u16string> {
  static constexpr std::string_view kExpected = "a string";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::u16string_view value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out);
};

// A path is a string with no NUL character: the kernel would stop reading at the NUL, so such a
// string would name another file than the one the script wrote.
template <>
struct Converter<base::FilePath> {
  static constexpr std::string_view kExpected = "a path string without NUL characters";
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const base::FilePath& value);
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out);
};

// Engine handles: FromV8 checks the value's type, ToV8 hands the handle through.
template <typename T>
struct HandleTypeTraits;
template <>
struct HandleTypeTraits<v8::Value> {
  static constexpr std::string_view kExpected = "a value";
  static bool Is(v8::Local<v8::Value> value) { return !value.IsEmpty(); }
};
template <>
struct HandleTypeTraits<v8::Object> {
  static constexpr std::string_view kExpected = "an object";
  static bool Is(v8::Local<v8::Value> value) { return value->IsObject(); }
};
template <>
struct HandleTypeTraits<v8::Function> {
  static constexpr std::string_view kExpected = "a function";
  static bool Is(v8::Local<v8::Value> value) { return value->IsFunction(); }
};
template <>
struct HandleTypeTraits<v8::Array> {
  static constexpr std::string_view kExpected = "an array";
  static bool Is(v8::Local<v8::Value> value) { return value->IsArray(); }
};
template <>
struct HandleTypeTraits<v8::String> {
  static constexpr std::string_view kExpected = "a string";
  static bool Is(v8::Local<v8::Value> value) { return value->IsString(); }
};
template <>
struct HandleTypeTraits<v8::Number> {
  static constexpr std::string_view kExpected = "a number";
  static bool Is(v8::Local<v8::Value> value) { return value->IsNumber(); }
};
template <>
struct HandleTypeTraits<v8::Boolean> {
  static constexpr std::string_view kExpected = "a boolean";
  static bool Is(v8::Local<v8::Value> value) { return value->IsBoolean(); }
};
template <>
struct HandleTypeTraits<v8::External> {
  static constexpr std::string_view kExpected = "an external value";
  static bool Is(v8::Local<v8::Value> value) { return value->IsExternal(); }
};
template <>
struct HandleTypeTraits<v8::Promise> {
  static constexpr std::string_view kExpected = "a promise";
  static bool Is(v8::Local<v8::Value> value) { return value->IsPromise(); }
};
template <>
struct HandleTypeTraits<v8::ArrayBuffer> {
  static constexpr std::string_view kExpected = "an ArrayBuffer";
  static bool Is(v8::Local<v8::Value> value) { return value->IsArrayBuffer(); }
};
template <>
struct HandleTypeTraits<v8::ArrayBufferView> {
  static constexpr std::string_view kExpected = "an ArrayBuffer view";
  static bool Is(v8::Local<v8::Value> value) { return value->IsArrayBufferView(); }
};

template <typename T>
struct Converter<v8::Local<T>, std::void_t<decltype(HandleTypeTraits<T>::Is)>> {
  static constexpr std::string_view kExpected = HandleTypeTraits<T>::kExpected;
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, v8::Local<T> value) { return value; }
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, v8::Local<T>* out) {
    if (value.IsEmpty() || !HandleTypeTraits<T>::Is(value))
      return false;
    *out = value.As<T>();
    return true;
  }
};

// No dense script array is longer than this; a longer one is sparse, and converting it would
// allocate an element for every hole.
inline constexpr uint32_t kMaxConvertibleArrayLength = 1u << 27;

template <typename T>
struct Converter<std::vector<T>> {
  static constexpr std::string_view kExpected = "an array";

  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const std::vector<T>& values) {
    if (values.size() > kMaxConvertibleArrayLength)
      return {};
    std::vector<v8::Local<v8::Value>> elements;
    elements.reserve(values.size());
    for (const T& value : values) {
      v8::Local<v8::Value> element = Converter<T>::ToV8(isolate, value);
      if (element.IsEmpty())
        return {};
      elements.push_back(element);
    }
    // Made from the elements at once, so that no setter on Array.prototype can intercept them.
    return v8::Array::New(isolate, elements.data(), elements.size());
  }

  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::vector<T>* out) {
    if (value.IsEmpty() || !value->IsArray())
      return false;
    v8::Local<v8::Array> array = value.As<v8::Array>();
    const uint32_t length = array->Length();
    if (length > kMaxConvertibleArrayLength)
      return false;
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    std::vector<T> result;
    for (uint32_t index = 0; index < length; ++index) {
      v8::Local<v8::Value> element;
      if (!array->Get(context, index).ToLocal(&element))
        return false;
      T item{};
      if (!Converter<T>::FromV8(isolate, element, &item))
        return false;
      result.push_back(std::move(item));
    }
    *out = std::move(result);
    return true;
  }
};

template <typename T>
v8::Local<v8::Value> ConvertToV8(v8::Isolate* isolate, const T& input) {
  return Converter<std::decay_t<const T>>::ToV8(isolate, input);
}

// As ConvertToV8, reporting whether the engine could hold the value.
template <typename T>
bool TryConvertToV8(v8::Isolate* isolate, const T& input, v8::Local<v8::Value>* output) {
  *output = ConvertToV8(isolate, input);
  return !output->IsEmpty();
}

template <typename T>
bool ConvertFromV8(v8::Isolate* isolate, v8::Local<v8::Value> input, T* result) {
  return Converter<T>::FromV8(isolate, input, result);
}

// The words that describe what Converter<T> accepts, or an empty view when it has none.
template <typename T>
constexpr std::string_view ExpectedTypeDescription() {
  if constexpr (requires { Converter<T>::kExpected; })
    return Converter<T>::kExpected;
  else
    return {};
}

// A normal engine string from UTF-8 text; empty when the text is longer than the engine allows.
v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::string_view text);
v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::u16string_view text);
// An internalised engine string, for property names that are used again and again.
v8::Local<v8::String> StringToSymbol(v8::Isolate* isolate, std::string_view text);

}  // namespace v8_helpers

#endif  // ENGINE_V8_CONVERTER_H_
