/*
 * Converts string lists and string maps between script values and native containers. The list
 * functions only choose an element type: they pass a conversion to the header's
 * ListFromScriptArray or ScriptArrayFromList, which do the walking, length check and failure
 * handling. The map reader has its own loop but follows the same rule, building its result locally
 * and replacing the destination once everything has converted.
 */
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
  // The element type is spelled out because the parameter taking the function is itself deduced,
  // so a bare template name could not be resolved.
  return ListFromScriptArray(isolate, value, &ElementFromScript<std::string>, out);
}

bool StringMapFromValue(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        std::map<std::string, std::string>* out) {
  if (!value->IsObject())
    return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> names;
  // Listing the names can run script, for example a proxy's ownKeys trap, so it can fail with an
  // exception pending.
  if (!object->GetOwnPropertyNames(context).ToLocal(&names))
    return false;
  std::map<std::string, std::string> entries;
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> name;
    v8::Local<v8::Value> entry;
    std::string name_text;
    std::string entry_text;
    // The order matters: the name must be read before it can look up its entry, and both must be
    // strings before conversion. An entry of 1 or null therefore fails the map instead of becoming
    // text.
    if (!names->Get(context, i).ToLocal(&name) || !name->IsString() ||
        !object->Get(context, name).ToLocal(&entry) || !entry->IsString() ||
        !v8_helpers::ConvertFromV8(isolate, name, &name_text) ||
        !v8_helpers::ConvertFromV8(isolate, entry, &entry_text)) {
      return false;
    }
    // Names that differ only in unpaired surrogates become the same UTF-8 key; the later entry
    // then replaces the earlier one.
    entries[std::move(name_text)] = std::move(entry_text);
  }
  *out = std::move(entries);
  return true;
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
