/*
 * Moves paths and wide texts across the script boundary, with the single-value functions serving
 * as the element converters of the list ones. Reading a path takes three steps in order: null, an
 * empty string form, then a real string free of NULs. Reading a wide text takes the string test
 * alone. No state is kept between calls.
 */
#include "src/bindings/file_path_converter.h"

#include "engine/v8/converter.h"
#include "src/bindings/script_list_converter.h"

namespace brindlex {
namespace {

// Whether the value's string form is empty. Only non-strings run script here (their toString()
// or Symbol.toPrimitive); a conversion that throws counts as "not empty", so the value fails the
// string test that follows. Termination is passed on: it is the engine's, not this value's.
bool HasEmptyStringForm(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value->IsString())
    return value.As<v8::String>()->Length() == 0;
  // Holds whatever the value's own toString() throws and drops it when the function returns, so
  // the caller sees a plain false with no exception pending.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::String> text;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) {
    if (try_catch.HasTerminated())
      try_catch.ReThrow();
    return false;
  }
  return text->Length() == 0;
}

}  // namespace

bool FilePathFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* out) {
  if (value.IsEmpty())
    return false;
  if (value->IsNull())
    return true;
  // Has to come before the string test, which would refuse non-strings such as []. That array's
  // string form is "", so it gives the empty path, while 42 has the form "42", goes on to the
  // string test and fails there.
  if (HasEmptyStringForm(isolate, value)) {
    *out = base::FilePath();
    return true;
  }
  // A local, so that a string refused for its NUL never reaches `out`.
  std::string text;
  if (!FilePathFromStringValue(isolate, value, &text))
    return false;
  if (text.find('\0') != std::string::npos)
    return false;
  *out = base::FilePath(text);
  return true;
}

bool FilePathFromStringValue(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  if (value.IsEmpty() || !value->IsString())
    return false;
  return v8_helpers::ConvertFromV8(isolate, value, out);
}

v8::Local<v8::Value> FilePathToValue(v8::Isolate* isolate, const base::FilePath& path) {
  return FilePathToValue(isolate, std::string_view(path.value()));
}

v8::Local<v8::Value> FilePathToValue(v8::Isolate* isolate, std::string_view wide_text) {
  return v8_helpers::StringToV8(isolate, wide_text);
}

bool FilePathListFromValue(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           std::vector<std::string>* out) {
  // Elements follow the wide-text rules, not those of FilePathFromValue: a null element fails the
  // list, and a NUL inside an element is kept.
  return ListFromScriptArray(isolate, value, &FilePathFromStringValue, out);
}

v8::Local<v8::Value> FilePathListToValue(v8::Isolate* isolate,
                                         const std::vector<base::FilePath>& paths) {
  return ScriptArrayFromList(isolate, paths, [](v8::Isolate* isolate, const base::FilePath& path) {
    return FilePathToValue(isolate, path);
  });
}

v8::Local<v8::Value> FilePathListToValue(v8::Isolate* isolate,
                                         const std::vector<std::string>& wide_texts) {
  return ScriptArrayFromList(isolate, wide_texts,
                             [](v8::Isolate* isolate, const std::string& wide_text) {
                               return FilePathToValue(isolate, std::string_view(wide_text));
                             });
}

}  // namespace brindlex
