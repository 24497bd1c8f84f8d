/*
 * Reads, tests and writes all follow one path: check that there is an object, turn the key into a
 * script string, then call the engine in the isolate's current context. The header's templates add
 * the C++ conversion on top of GetValue and SetValue. An empty dictionary answers false before any
 * handle is dereferenced.
 */
#include "engine/v8/dictionary.h"

namespace v8_helpers {

Dictionary::Dictionary(v8::Isolate* isolate) : isolate_(isolate) {}

Dictionary::Dictionary(v8::Isolate* isolate, v8::Local<v8::Object> object)
    : isolate_(isolate), object_(object) {}

Dictionary::Dictionary(const Dictionary&) = default;
Dictionary& Dictionary::operator=(const Dictionary&) = default;
Dictionary::~Dictionary() = default;

Dictionary Dictionary::CreateEmpty(v8::Isolate* isolate) {
  return Dictionary(isolate, v8::Object::New(isolate));
}

bool Dictionary::GetValue(std::string_view key, v8::Local<v8::Value>* out) const {
  if (object_.IsEmpty())
    return false;
  v8::Local<v8::String> name = StringToV8(isolate_, key);
  if (name.IsEmpty())
    return false;
  // A throwing getter yields an empty result, so ToLocal answers false and Get returns before its
  // converter runs.
  return object_->Get(isolate_->GetCurrentContext(), name).ToLocal(out);
}

bool Dictionary::Has(std::string_view key) const {
  if (object_.IsEmpty())
    return false;
  v8::Local<v8::String> name = StringToV8(isolate_, key);
  return !name.IsEmpty() && object_->Has(isolate_->GetCurrentContext(), name).FromMaybe(false);
}

bool Dictionary::SetValue(std::string_view key, v8::Local<v8::Value> value) {
  if (object_.IsEmpty())
    return false;
  v8::Local<v8::String> name = StringToV8(isolate_, key);
  if (name.IsEmpty())
    return false;
  return object_->Set(isolate_->GetCurrentContext(), name, value).FromMaybe(false);
}

v8::Local<v8::Value> Converter<Dictionary>::ToV8(v8::Isolate* isolate, const Dictionary& value) {
  // Script gets undefined instead of an empty handle. FromV8 refuses undefined, so an empty
  // dictionary does not survive a round trip.
  if (value.IsEmpty())
    return v8::Undefined(isolate);
  return value.GetHandle();
}

bool Converter<Dictionary>::FromV8(v8::Isolate* isolate,
                                   v8::Local<v8::Value> value,
                                   Dictionary* out) {
  // As is a cast, not a conversion, so the type must be tested first.
  if (value.IsEmpty() || !value->IsObject())
    return false;
  *out = Dictionary(isolate, value.As<v8::Object>());
  return true;
}

}  // namespace v8_helpers
