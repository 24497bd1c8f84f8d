/*
 * Reads the native pointer in a script object's first internal field, to test it for null or to
 * return it.
 */
#include "src/bindings/wrapper_helpers.h"

#include "engine/v8/internal_field.h"

namespace brindlex {
namespace {

constexpr int kNativePointerField = 0;

}  // namespace

bool IsEmptyWrapper(v8::Local<v8::Object> object) {
  return v8_helpers::GetNativePointerFromInternalField(object, kNativePointerField) == nullptr;
}

void* NativePointerFromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsObject())
    return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // An object with two fields and a pointer in the first gives null here, although
  // IsEmptyWrapper() says false for it.
  if (object->InternalFieldCount() != 1)
    return nullptr;
  return v8_helpers::GetNativePointerFromInternalField(object, kNativePointerField);
}

}  // namespace brindlex
