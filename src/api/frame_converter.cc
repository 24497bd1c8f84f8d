/*
 * Passes both directions through FrameObject, which knows the script object of each frame; a
 * failed conversion from script leaves `*out` as it was and throws nothing itself.
 */
#include "src/api/frame_converter.h"

#include "src/api/frame_object.h"

namespace brindlex {

v8::Local<v8::Value> FrameToScript(v8::Isolate* isolate, content::FrameHost* frame) {
  return FrameObject::ToScript(isolate, frame);
}

bool ScriptToFrame(v8::Isolate* isolate, v8::Local<v8::Value> value, content::FrameHost** out) {
  if (value.IsEmpty())
    return false;
  FrameObject* object = WrappedNativeObjectFromWrapper<FrameObject>(isolate, value);
  if (!object || !object->frame_host())
    return false;
  *out = object->frame_host();
  return true;
}

}  // namespace brindlex
