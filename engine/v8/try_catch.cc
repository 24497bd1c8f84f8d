/*
 * Holds an engine exception scope and turns what it caught into text: the printed value, the bare
 * message or the stack. The message and stack forms fall back to the printed value when the
 * property cannot be read. Printing and property reads can run script that throws, so the helpers
 * open an inner scope that keeps such a second exception away from the first.
 */
#include "engine/v8/try_catch.h"

#include "engine/v8/converter.h"

namespace v8_helpers {
namespace {

constexpr char kUnprintableException[] = "<exception that cannot be printed>";

// The value as a string, without letting a throwing toString() escape.
std::string ValueToText(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::TryCatch inner(isolate);
  v8::Local<v8::String> text;
  // Fails for a symbol, or for an object whose toString throws; the placeholder is returned
  // instead.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text))
    return kUnprintableException;
  std::string result;
  Converter<std::string>::FromV8(isolate, text, &result);
  return result;
}

// The string property `name` of an object exception, read without running getters of its
// prototype chain that throw past us.
bool ReadStringProperty(v8::Isolate* isolate,
                        v8::Local<v8::Value> exception,
                        std::string_view name,
                        std::string* out) {
  if (!exception->IsObject())
    return false;
  v8::TryCatch inner(isolate);
  v8::Local<v8::Value> value;
  if (!exception.As<v8::Object>()
           ->Get(isolate->GetCurrentContext(), StringToV8(isolate, name))
           .ToLocal(&value)) {
    return false;
  }
  return Converter<std::string>::FromV8(isolate, value, out);
}

}  // namespace

TryCatch::TryCatch(v8::Isolate* isolate) : isolate_(isolate), try_catch_(isolate) {}

TryCatch::~TryCatch() = default;

bool TryCatch::HasCaught() const {
  return try_catch_.HasCaught();
}

std::string TryCatch::GetExceptionText() const {
  if (!try_catch_.HasCaught())
    return {};
  // Throwing an empty string also gives empty text, so only HasCaught tells that from no
  // exception.
  return ValueToText(isolate_, try_catch_.Exception());
}

std::string TryCatch::GetExceptionMessage() const {
  if (!try_catch_.HasCaught())
    return {};
  v8::Local<v8::Value> exception = try_catch_.Exception();
  std::string message;
  // Only real error objects are asked for their message. A thrown {message: 'x'} is printed whole,
  // by default as "[object Object]".
  if (exception->IsNativeError() && ReadStringProperty(isolate_, exception, "message", &message))
    return message;
  return ValueToText(isolate_, exception);
}

std::string TryCatch::GetStackTrace() const {
  if (!try_catch_.HasCaught())
    return {};
  std::string stack;
  // A thrown primitive has no stack to read: after throw 'x' the answer is just "x".
  if (ReadStringProperty(isolate_, try_catch_.Exception(), "stack", &stack))
    return stack;
  return GetExceptionText();
}

v8::Local<v8::Value> TryCatch::Exception() const {
  return try_catch_.Exception();
}

void TryCatch::Reset() {
  try_catch_.Reset();
}

void TryCatch::ReThrow() {
  // The exception reaches the enclosing handler once this scope ends, so callers should return
  // promptly without running more script.
  try_catch_.ReThrow();
}

}  // namespace v8_helpers
