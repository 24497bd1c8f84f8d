/*
 * Holds the non-template conversions between native values and script values, plus the string
 * makers they share. FromV8 functions check the handle and the script type first and write the
 * output last, so a refused value leaves the caller's variable as it was. Both 64-bit integer
 * types go through WideIntegerFromV8 and differ only in range and BigInt reader. Text bound for
 * the engine goes through StringToV8, whose empty result on failure is passed on unchanged.
 */
#include "engine/v8/converter.h"

#include <cmath>
#include <limits>

namespace v8_helpers {
namespace {

// 2^63 and 2^64 are exact doubles; every double below them that is integral fits the type.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// Tests for finiteness first because trunc(Infinity) equals Infinity and would otherwise count as
// integral; NaN fails either way.
bool IsIntegral(double number) {
  return std::isfinite(number) && std::trunc(number) == number;
}

// A 64-bit integer from a BigInt that fits losslessly, or from an integral number in
// [min, limit).
template <typename T>
bool WideIntegerFromV8(v8::Local<v8::Value> value,
                       double min,
                       double limit,
                       T (v8::BigInt::*read_bigint)(bool*) const,
                       T* out) {
  if (value.IsEmpty())
    return false;
  // BigInts need their own branch, since IsNumber is false for them and a detour through double
  // would lose digits above 2^53.
  if (value->IsBigInt()) {
    bool lossless = false;
    // The reader wraps modulo 2^64 when the BigInt is too large: 2n ** 63n read as int64_t gives
    // -2^63, and only the cleared lossless flag tells it from a real -2^63.
    const T result = ((*value.As<v8::BigInt>())->*read_bigint)(&lossless);
    if (!lossless)
      return false;
    *out = result;
    return true;
  }
  if (!value->IsNumber())
    return false;
  const double number = value.As<v8::Number>()->Value();
  // The upper bound is exclusive because the largest int64_t, 2^63 - 1, has no exact double and
  // would round up to 2^63. Checking before the cast matters, as casting an out-of-range double to
  // an integer is undefined behaviour.
  if (!IsIntegral(number) || number < min || number >= limit)
    return false;
  *out = static_cast<T>(number);
  return true;
}

}  // namespace

std::string DescribeValueType(v8::Local<v8::Value> value) {
  if (value.IsEmpty() || value->IsUndefined())
    return "undefined";
  if (value->IsNull())
    return "null";
  if (value->IsBoolean())
    return "a boolean";
  if (value->IsNumber())
    return "a number";
  if (value->IsBigInt())
    return "a bigint";
  if (value->IsString())
    return "a string";
  if (value->IsSymbol())
    return "a symbol";
  // Functions and arrays are objects too, so they are tested before the general answer at the end.
  // A boxed string such as new String('x') is not a primitive string and ends up there as well.
  if (value->IsFunction())
    return "a function";
  if (value->IsArray())
    return "an array";
  return "an object";
}

v8::Local<v8::Value> Converter<bool>::ToV8(v8::Isolate* isolate, bool value) {
  return v8::Boolean::New(isolate, value);
}

bool Converter<bool>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, bool* out) {
  if (value.IsEmpty())
    return false;
  *out = value->BooleanValue(isolate);
  return true;
}

v8::Local<v8::Value> Converter<int32_t>::ToV8(v8::Isolate* isolate, int32_t value) {
  return v8::Integer::New(isolate, value);
}

bool Converter<int32_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int32_t* out) {
  // No coercion takes place: 5 passes, while 1.5, '5' and 2147483648 are refused.
  if (value.IsEmpty() || !value->IsInt32())
    return false;
  *out = value.As<v8::Int32>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<uint32_t>::ToV8(v8::Isolate* isolate, uint32_t value) {
  return v8::Integer::NewFromUnsigned(isolate, value);
}

bool Converter<uint32_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint32_t* out) {
  if (value.IsEmpty() || !value->IsUint32())
    return false;
  *out = value.As<v8::Uint32>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<int64_t>::ToV8(v8::Isolate* isolate, int64_t value) {
  // Rounds above 2^53: 9007199254740993 reaches the script as 9007199254740992.
  return v8::Number::New(isolate, static_cast<double>(value));
}

bool Converter<int64_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, int64_t* out) {
  return WideIntegerFromV8(value, -kTwoTo63, kTwoTo63, &v8::BigInt::Int64Value, out);
}

v8::Local<v8::Value> Converter<uint64_t>::ToV8(v8::Isolate* isolate, uint64_t value) {
  return v8::Number::New(isolate, static_cast<double>(value));
}

bool Converter<uint64_t>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, uint64_t* out) {
  // The lower bound of 0 refuses -1 but lets -0 through, which the cast turns into plain 0.
  return WideIntegerFromV8(value, 0, kTwoTo64, &v8::BigInt::Uint64Value, out);
}

v8::Local<v8::Value> Converter<float>::ToV8(v8::Isolate* isolate, float value) {
  return v8::Number::New(isolate, value);
}

bool Converter<float>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, float* out) {
  // NaN and the infinities are numbers and pass. Narrowing can round, so 0.1 does not come back as
  // the same script number.
  if (value.IsEmpty() || !value->IsNumber())
    return false;
  *out = static_cast<float>(value.As<v8::Number>()->Value());
  return true;
}

v8::Local<v8::Value> Converter<double>::ToV8(v8::Isolate* isolate, double value) {
  return v8::Number::New(isolate, value);
}

bool Converter<double>::FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, double* out) {
  if (value.IsEmpty() || !value->IsNumber())
    return false;
  *out = value.As<v8::Number>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<std::string>::ToV8(v8::Isolate* isolate, std::string_view value) {
  return StringToV8(isolate, value);
}

bool Converter<std::string>::FromV8(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    std::string* out) {
  if (value.IsEmpty() || !value->IsString())
    return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  // Counts UTF-8 bytes, not characters, and no terminator: 'é' gives 2. An unpaired surrogate
  // counts as 3 bytes, the same as the U+FFFD that replaces it, so the buffer fits exactly.
  const int length = string->Utf8Length(isolate);
  std::string result(static_cast<size_t>(length), '\0');
  string->WriteUtf8(isolate, result.data(), length, nullptr,
                    v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  *out = std::move(result);
  return true;
}

v8::Local<v8::Value> Converter<std::string_view>::ToV8(v8::Isolate* isolate,
                                                       std::string_view value) {
  return StringToV8(isolate, value);
}

v8::Local<v8::Value> Converter<const char*>::ToV8(v8::Isolate* isolate, const char* value) {
  // A null pointer becomes the empty script string; building a string_view from it directly would
  // be undefined behaviour.
  return StringToV8(isolate, value ? std::string_view(value) : std::string_view());
}

v8::Local<v8::Value> Converter<std::u16string>::ToV8(v8::Isolate* isolate,
                                                     std::u16string_view value) {
  return StringToV8(isolate, value);
}

bool Converter<std::u16string>::FromV8(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       std::u16string* out) {
  if (value.IsEmpty() || !value->IsString())
    return false;
  v8::Local<v8::String> string = value.As<v8::String>();
  // Length is in UTF-16 code units, so one emoji outside the basic plane takes 2 elements.
  const int length = string->Length();
  std::u16string result(static_cast<size_t>(length), u'\0');
  string->Write(isolate, reinterpret_cast<uint16_t*>(result.data()), 0, length,
                v8::String::NO_NULL_TERMINATION);
  *out = std::move(result);
  return true;
}

v8::Local<v8::Value> Converter<base::FilePath>::ToV8(v8::Isolate* isolate,
                                                     const base::FilePath& value) {
  return StringToV8(isolate, value.value());
}

bool Converter<base::FilePath>::FromV8(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       base::FilePath* out) {
  std::string text;
  if (!Converter<std::string>::FromV8(isolate, value, &text))
    return false;
  // Script strings may carry NULs, and the std::string conversion keeps them, so the search covers
  // the whole text and not just the part before the first one.
  if (text.find('\0') != std::string::npos)
    return false;
  *out = base::FilePath(text);
  return true;
}

v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::string_view text) {
  // Must come before the cast to int below: a larger size could turn negative, which V8 takes as a
  // request to measure the text up to a NUL. The size is in bytes, which is never less than the
  // number of UTF-16 units the text becomes.
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength))
    return {};
  v8::Local<v8::String> result;
  if (!v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                               static_cast<int>(text.size()))
           .ToLocal(&result)) {
    return {};
  }
  return result;
}

v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::u16string_view text) {
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength))
    return {};
  v8::Local<v8::String> result;
  if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                  v8::NewStringType::kNormal, static_cast<int>(text.size()))
           .ToLocal(&result)) {
    return {};
  }
  return result;
}

// Despite its name this returns a string, not a script Symbol. Internalising makes equal texts
// share one engine string, which speeds up property lookups at the price of a table lookup here.
v8::Local<v8::String> StringToSymbol(v8::Isolate* isolate, std::string_view text) {
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength))
    return {};
  v8::Local<v8::String> result;
  if (!v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kInternalized,
                               static_cast<int>(text.size()))
           .ToLocal(&result)) {
    return {};
  }
  return result;
}

}  // namespace v8_helpers
