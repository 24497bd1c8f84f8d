/*
 * Creates the script object on demand, holds it in a strong handle and follows the isolate's
 * lifetime as a dispose observer. While isolate_ is set, this object is registered with that
 * isolate's PerIsolateData and wrapper_ is filled; the methods change all three together.
 */
#include "src/bindings/pinned_wrapper.h"

namespace brindlex {

PinnedWrapper::PinnedWrapper(void* native) : native_(native) {}

PinnedWrapper::~PinnedWrapper() {
  if (isolate_)
    v8_helpers::PerIsolateData::From(isolate_)->RemoveDisposeObserver(this);
}

v8::Local<v8::Object> PinnedWrapper::GetOrCreate(v8::Isolate* isolate,
                                                 v8::Local<v8::FunctionTemplate> class_template) {
  if (isolate_ == isolate && !wrapper_.IsEmpty())
    return wrapper_.Get(isolate);
  // The object is built before any member changes, so a failed creation leaves an earlier wrapper
  // and its registration intact.
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> wrapper;
  if (!class_template->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return v8::Local<v8::Object>();
  }
  wrapper->SetAlignedPointerInInternalField(0, native_);
  if (isolate_ && isolate_ != isolate)
    v8_helpers::PerIsolateData::From(isolate_)->RemoveDisposeObserver(this);
  // Registers only on a change of isolate, which keeps it to one registration at a time.
  if (isolate_ != isolate)
    v8_helpers::PerIsolateData::From(isolate)->AddDisposeObserver(this);
  isolate_ = isolate;
  wrapper_.Reset(isolate, wrapper);
  return scope.Escape(wrapper);
}

v8::Local<v8::Object> PinnedWrapper::Get() const {
  if (!isolate_)
    return v8::Local<v8::Object>();
  return wrapper_.Get(isolate_);
}

void PinnedWrapper::OnDisposingIsolate(v8::Isolate* isolate) {
  if (isolate != isolate_)
    return;
  // Clearing isolate_ as well keeps the destructor from reaching into the disposed isolate's data.
  wrapper_.Reset();
  isolate_ = nullptr;
}

}  // namespace brindlex
