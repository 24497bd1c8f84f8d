/*
 * Gives a holder its two ways to die: the collector's two weak passes, or OnDisposingIsolate when
 * the isolate goes first. The dispose-observer registration made in the constructor keeps them
 * apart, because the first pass withdraws it before the second pass deletes.
 */
#include "engine/v8/callback_holder_base.h"

namespace v8_helpers {

CallbackHolderBase::CallbackHolderBase(v8::Isolate* isolate) : isolate_(isolate) {
  handle_.Reset(isolate, v8::External::New(isolate, this));
  handle_.SetWeak(this, FirstWeakCallback, v8::WeakCallbackType::kParameter);
  if (PerIsolateData* data = PerIsolateData::From(isolate))
    data->AddDisposeObserver(this);
}

CallbackHolderBase::~CallbackHolderBase() {
  if (PerIsolateData* data = PerIsolateData::From(isolate_))
    data->RemoveDisposeObserver(this);
  if (!handle_.IsEmpty()) {
    handle_.ClearWeak();
    handle_.Reset();
  }
}

v8::Local<v8::External> CallbackHolderBase::GetHandle(v8::Isolate* isolate) {
  if (handle_.IsEmpty())
    return {};
  return handle_.Get(isolate);
}

void CallbackHolderBase::OnDisposingIsolate(v8::Isolate* isolate) {
  delete this;
}

void CallbackHolderBase::FirstWeakCallback(const v8::WeakCallbackInfo<CallbackHolderBase>& data) {
  CallbackHolderBase* holder = data.GetParameter();
  // V8 requires the first pass to reset the handle and allows no other engine calls there, so
  // deletion waits for the second pass.
  holder->handle_.Reset();
  // From here on the second pass deletes the holder; the isolate's disposal must not as well.
  if (PerIsolateData* isolate_data = PerIsolateData::From(holder->isolate_))
    isolate_data->RemoveDisposeObserver(holder);
  data.SetSecondPassCallback(SecondWeakCallback);
}

void CallbackHolderBase::SecondWeakCallback(const v8::WeakCallbackInfo<CallbackHolderBase>& data) {
  delete data.GetParameter();
}

}  // namespace v8_helpers
