/*
 * Writes a frame's two ids into the internal fields of a new script object and reads them back.
 * Both directions depend on one function template cached for the isolate: writing instantiates it,
 * and reading uses it as proof of origin before it looks at a field. The last step of reading is a
 * lookup by id, which decides whether there is a frame to return.
 */
#include "src/bindings/frame_reference.h"

#include "engine/content/frame_host.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/wrapper_info.h"

namespace brindlex {
namespace {

// The writer and the reader share these indices; kFieldCount must stay one above the highest of
// them.
constexpr int kProcessIdField = 0;
constexpr int kRoutingIdField = 1;
constexpr int kFieldCount = 2;

// The key of the reference's template in the isolate's template cache.
constexpr v8_helpers::WrapperInfo kFrameReferenceInfo = {"FrameReference"};

// The cache is needed for correctness, not just speed: HasInstance() recognises only objects made
// from the very same template, so a new template on each call would make every earlier reference
// fail to convert.
v8::Local<v8::FunctionTemplate> GetTemplate(v8::Isolate* isolate) {
  v8_helpers::PerIsolateData* data = v8_helpers::PerIsolateData::From(isolate);
  v8::Local<v8::FunctionTemplate> cached = data->GetFunctionTemplate(&kFrameReferenceInfo);
  if (!cached.IsEmpty())
    return cached;
  v8::Local<v8::FunctionTemplate> reference_template = v8::FunctionTemplate::New(isolate);
  // Must be set before the first instance is made, as an object gets its fields at creation.
  reference_template->InstanceTemplate()->SetInternalFieldCount(kFieldCount);
  data->SetFunctionTemplate(&kFrameReferenceInfo, reference_template);
  return reference_template;
}

bool ReadIdField(v8::Local<v8::Object> object, int index, int* out) {
  v8::Local<v8::Value> field = object->GetInternalField(index);
  // Tested before the cast, because As() checks the type only in some builds.
  if (!field->IsInt32())
    return false;
  *out = field.As<v8::Int32>()->Value();
  return true;
}

}  // namespace

v8::Local<v8::Value> FrameReferenceToScript(v8::Isolate* isolate, content::FrameHost* frame) {
  if (!frame)
    return v8::Null(isolate);
  // A failed creation gives an empty handle in the id overload; here it becomes script null, so
  // this overload's callers get a usable handle either way.
  v8::Local<v8::Object> reference = FrameReferenceToScript(isolate, frame->GetGlobalId());
  if (reference.IsEmpty())
    return v8::Null(isolate);
  return reference;
}

v8::Local<v8::Object> FrameReferenceToScript(v8::Isolate* isolate, content::GlobalFrameId id) {
  v8::Local<v8::Object> reference;
  if (!GetTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&reference)) {
    return reference;
  }
  // Integer::New makes a 32-bit integer value, the type that ReadIdField insists on.
  reference->SetInternalField(kProcessIdField, v8::Integer::New(isolate, id.process_id));
  reference->SetInternalField(kRoutingIdField, v8::Integer::New(isolate, id.routing_id));
  return reference;
}

bool ScriptToFrameReference(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            content::FrameHost** out) {
  // The empty-handle test comes first, since calling IsObject() through an empty handle is
  // invalid.
  if (value.IsEmpty() || !value->IsObject())
    return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  // Another class's internal fields may hold native pointers, which must never be read as ids.
  if (object->InternalFieldCount() != kFieldCount || !GetTemplate(isolate)->HasInstance(object))
    return false;
  content::GlobalFrameId id;
  if (!ReadIdField(object, kProcessIdField, &id.process_id) ||
      !ReadIdField(object, kRoutingIdField, &id.routing_id)) {
    return false;
  }
  content::FrameHost* frame = content::FrameFromGlobalId(id);
  if (!frame)
    return false;
  *out = frame;
  return true;
}

}  // namespace brindlex
