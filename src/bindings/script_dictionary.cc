/*
 * Reads and writes properties of script objects for the templates in the header, which convert the
 * values. Each access first turns away a dictionary without an object, then needs an entered
 * context and an engine string for the key. Failures the engine reports, such as a throwing getter
 * or setter, come back as false and the exception is left pending. A missing context or an
 * impossible key ends the process instead.
 */
#include "src/bindings/script_dictionary.h"

#include "engine/base/logging.h"

namespace brindlex {
namespace {

// Keys are the caller's constants or texts it built; one the engine cannot hold is a bug there.
v8::Local<v8::String> MakeKey(v8::Isolate* isolate, std::string_view key) {
  v8::Local<v8::String> name = v8_helpers::StringToV8(isolate, key);
  CHECK(!name.IsEmpty()) << "a dictionary key the engine cannot hold ";
  return name;
}

v8::Local<v8::Context> CurrentContext(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  CHECK(!context.IsEmpty()) << "dictionary access outside a context ";
  return context;
}

}  // namespace

ScriptDictionary ScriptDictionary::CreateEmpty(v8::Isolate* isolate) {
  // Called for its CHECK alone: the new object is created in the current context, so one has to be
  // entered.
  CurrentContext(isolate);
  return ScriptDictionary(isolate, v8::Object::New(isolate));
}

bool DictionaryFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, ScriptDictionary* out) {
  // The empty handle is tested first because IsObject() on it would dereference nothing.
  if (value.IsEmpty() || !value->IsObject())
    return false;
  *out = ScriptDictionary(isolate, value.As<v8::Object>());
  return true;
}

namespace internal {

bool ReadPresentProperty(const ScriptDictionary& dictionary,
                         std::string_view key,
                         v8::Local<v8::Value>* out) {
  if (dictionary.IsEmpty())
    return false;
  v8::Isolate* isolate = dictionary.isolate();
  v8::Local<v8::Context> context = CurrentContext(isolate);
  v8::Local<v8::String> name = MakeKey(isolate, key);
  // The presence test keeps an absent option from reaching the conversion, so the caller's
  // default survives; it also finds inherited properties, as `in` does.
  if (!dictionary.GetHandle()->Has(context, name).FromMaybe(false))
    return false;
  return dictionary.GetHandle()->Get(context, name).ToLocal(out);
}

bool ReadProperty(const ScriptDictionary& dictionary,
                  std::string_view key,
                  v8::Local<v8::Value>* out) {
  if (dictionary.IsEmpty())
    return false;
  v8::Isolate* isolate = dictionary.isolate();
  v8::Local<v8::Context> context = CurrentContext(isolate);
  // An absent key gives undefined and true here; false means that the read threw.
  return dictionary.GetHandle()->Get(context, MakeKey(isolate, key)).ToLocal(out);
}

bool WriteProperty(const ScriptDictionary& dictionary,
                   std::string_view key,
                   v8::Local<v8::Value> value) {
  if (dictionary.IsEmpty())
    return false;
  v8::Isolate* isolate = dictionary.isolate();
  v8::Local<v8::String> name = MakeKey(isolate, key);
  // Set yields no answer when a setter throws, and FromMaybe turns that into false.
  return dictionary.GetHandle()->Set(CurrentContext(isolate), name, value).FromMaybe(false);
}

}  // namespace internal
}  // namespace brindlex

namespace v8_helpers {

v8::Local<v8::Value> Converter<brindlex::ScriptDictionary>::ToV8(
    v8::Isolate* isolate,
    const brindlex::ScriptDictionary& value) {
  // Returning undefined gives bound methods a usable value. ScriptDictionarySet takes another
  // path: its conversion passes the empty handle on and the write is refused.
  if (value.IsEmpty())
    return v8::Undefined(isolate);
  return value.GetHandle();
}

bool Converter<brindlex::ScriptDictionary>::FromV8(v8::Isolate* isolate,
                                                   v8::Local<v8::Value> value,
                                                   brindlex::ScriptDictionary* out) {
  return brindlex::DictionaryFromValue(isolate, value, out);
}

}  // namespace v8_helpers
