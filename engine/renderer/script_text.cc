/*
 * Each direction measures before it converts: the exact UTF-8 size for the output buffer, or the
 * byte count against the engine's string limit.
 */
#include "engine/renderer/script_text.h"

namespace content {

bool ScriptToUtf8(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  v8::Local<v8::String> text;
  if (value->IsString()) {
    text = value.As<v8::String>();
  } else if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) {
    return false;
  }
  const int length = text->Utf8Length(isolate);
  // A lone surrogate counts as three bytes, as does the U+FFFD written for it, so the text fits
  // exactly, without a terminator.
  out->resize(static_cast<size_t>(length));
  text->WriteUtf8(isolate, out->data(), length, nullptr,
                  v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  return true;
}

v8::MaybeLocal<v8::String> Utf8ToScript(v8::Isolate* isolate, std::string_view text) {
  // Bytes are never fewer than the UTF-16 units they decode to; this also keeps the int cast below
  // in range.
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength)) {
    isolate->ThrowException(v8::Exception::RangeError(
        v8::String::NewFromUtf8Literal(isolate, "The text is too long for a string.")));
    return {};
  }
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()));
}

}  // namespace content
