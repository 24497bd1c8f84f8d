/*
 * Private::ForApi returns the same private symbol for the same text within an isolate, so separate
 * calls with one key address one property.
 */
#include "src/bindings/private_value.h"

#include "engine/v8/converter.h"

namespace brindlex {

bool SetPrivateValue(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     std::string_view key,
                     v8::Local<v8::Value> value) {
  v8::Local<v8::Private> private_key =
      v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, key));
  return object->SetPrivate(isolate->GetCurrentContext(), private_key, value).FromMaybe(false);
}

}  // namespace brindlex
