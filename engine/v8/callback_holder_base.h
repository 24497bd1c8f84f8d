// CallbackHolderBase: keeps a native callback alive exactly as long as the script functions that
// call it.
//
// A holder makes an external value that points at itself and keeps it in a weak handle. The
// external becomes the data of the function (or function template) that dispatches to the
// callback; when the collector finds it unreachable, the holder deletes itself in the second weak
// pass. Holders whose function sits on a cached template live as long as the isolate: they are
// deleted when the isolate's PerIsolateData goes away, since the engine runs no weak callbacks
// on disposal.
//
// Ownership: a holder owns itself; nobody deletes it from outside. Threading: made, used and
// deleted on the isolate's thread.
#ifndef ENGINE_V8_CALLBACK_HOLDER_BASE_H_
#define ENGINE_V8_CALLBACK_HOLDER_BASE_H_

#include <v8.h>

#include "engine/v8/per_isolate_data.h"

namespace v8_helpers {

class CallbackHolderBase : public PerIsolateData::DisposeObserver {
 public:
  CallbackHolderBase(const CallbackHolderBase&) = delete;
  CallbackHolderBase& operator=(const CallbackHolderBase&) = delete;

  // The external that points at this holder; empty once the collector released it.
  v8::Local<v8::External> GetHandle(v8::Isolate* isolate);

 protected:
  explicit CallbackHolderBase(v8::Isolate* isolate);
  ~CallbackHolderBase() override;

 private:
  // PerIsolateData::DisposeObserver:
  void OnDisposingIsolate(v8::Isolate* isolate) override;

  static void FirstWeakCallback(const v8::WeakCallbackInfo<CallbackHolderBase>& data);
  static void SecondWeakCallback(const v8::WeakCallbackInfo<CallbackHolderBase>& data);

  v8::Isolate* const isolate_;
  v8::Global<v8::External> handle_;
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_CALLBACK_HOLDER_BASE_H_
