#include "engine/v8/internal_field.h"

namespace v8_helpers {
namespace {

// An aligned pointer is stored with the small-integer tag, so the field reads as a number. A heap
// number reads as a number too; only the tag tells the two apart, and the engine's own inline
// accessors read it the same way.
bool HoldsAlignedPointer(v8::Local<v8::Value> field) {
  if (field.IsEmpty() || !field->IsNumber())
    return false;
  const auto raw = *reinterpret_cast<const v8::internal::Address*>(*field);
  return !v8::internal::Internals::HasHeapObjectTag(raw);
}

}  // namespace

void* GetNativePointerFromInternalField(v8::Local<v8::Object> object, int index) {
  if (object.IsEmpty() || index < 0 || index >= object->InternalFieldCount())
    return nullptr;
  if (!HoldsAlignedPointer(object->GetInternalField(index)))
    return nullptr;
  return object->GetAlignedPointerFromInternalField(index);
}

}  // namespace v8_helpers
