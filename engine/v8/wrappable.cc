/*
 * Ties a native object to the script object that stands for it. GetWrapperImpl makes the pair,
 * FromV8Impl leads from a script value back to the native object, and the destructor or the two
 * weak callbacks take the pair apart. The class template built for the first wrapper serves later
 * as FromV8Impl's type check. While wrapper_ is set, the script object's field points at this
 * object.
 */
#include "engine/v8/wrappable.h"

#include "engine/base/logging.h"
#include "engine/v8/internal_field.h"
#include "engine/v8/per_isolate_data.h"

namespace v8_helpers {
namespace {

constexpr int kNativePointerField = 0;
constexpr int kWrapperFieldCount = 1;

}  // namespace

WrappableBase::WrappableBase() = default;

WrappableBase::~WrappableBase() {
  // Also empty when SecondWeakCallback deletes the object, because the first pass has already
  // reset the handle.
  if (wrapper_.IsEmpty())
    return;
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> wrapper = wrapper_.Get(isolate_);
  // Script may still hold the wrapper, so the field must be nulled or FromV8Impl would return a
  // dangling pointer.
  wrapper->SetAlignedPointerInInternalField(kNativePointerField, nullptr);
  wrapper_.ClearWeak();
  wrapper_.Reset();
}

v8::MaybeLocal<v8::Object> WrappableBase::GetWrapperImpl(v8::Isolate* isolate,
                                                         const WrapperInfo* info) {
  if (!wrapper_.IsEmpty())
    return wrapper_.Get(isolate);
  if (dead_)
    return {};

  v8::Local<v8::FunctionTemplate> class_template = GetWrappableClassTemplate(isolate, info);
  if (class_template.IsEmpty()) {
    PerIsolateData* data = PerIsolateData::From(isolate);
    CHECK(data) << "wrapping a native object in an isolate without PerIsolateData ";
    class_template = v8::FunctionTemplate::New(isolate);
    class_template->SetClassName(StringToSymbol(isolate, info->type_name));
    class_template->InstanceTemplate()->SetInternalFieldCount(kWrapperFieldCount);
    BuildClassTemplate(isolate, class_template);
    // Cached after BuildClassTemplate has added the members and before the first instance is made,
    // so every wrapper of the class has them.
    data->SetFunctionTemplate(info, class_template);
  }

  v8::Local<v8::Object> wrapper;
  if (!class_template->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    // Nobody else owns a wrappable that the engine never took (see the header).
    delete this;
    return {};
  }
  wrapper->SetAlignedPointerInInternalField(kNativePointerField, this);
  isolate_ = isolate;
  wrapper_.Reset(isolate, wrapper);
  wrapper_.SetWeak(this, FirstWeakCallback, v8::WeakCallbackType::kParameter);
  return wrapper;
}

WrappableBase* WrappableBase::FromV8Impl(v8::Isolate* isolate,
                                         v8::Local<v8::Value> value,
                                         const WrapperInfo* info) {
  if (value.IsEmpty() || !value->IsObject())
    return nullptr;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  if (object->InternalFieldCount() != kWrapperFieldCount)
    return nullptr;
  v8::Local<v8::FunctionTemplate> class_template = GetWrappableClassTemplate(isolate, info);
  if (class_template.IsEmpty() || !class_template->HasInstance(object))
    return nullptr;
  // The field was filled from a WrappableBase*, so the cast must name that same type;
  // Wrappable<T>::FromV8 then steps down to T.
  return static_cast<WrappableBase*>(
      GetNativePointerFromInternalField(object, kNativePointerField));
}

// V8 requires the first pass to reset the handle and forbids other V8 calls in it, so the delete,
// which runs arbitrary destructors, waits for the second pass.
void WrappableBase::FirstWeakCallback(const v8::WeakCallbackInfo<WrappableBase>& data) {
  WrappableBase* wrappable = data.GetParameter();
  wrappable->dead_ = true;
  wrappable->wrapper_.Reset();
  data.SetSecondPassCallback(SecondWeakCallback);
}

void WrappableBase::SecondWeakCallback(const v8::WeakCallbackInfo<WrappableBase>& data) {
  delete data.GetParameter();
}

v8::Local<v8::FunctionTemplate> GetWrappableClassTemplate(v8::Isolate* isolate,
                                                          const WrapperInfo* info) {
  PerIsolateData* data = PerIsolateData::From(isolate);
  if (!data)
    return {};
  return data->GetFunctionTemplate(info);
}

}  // namespace v8_helpers
