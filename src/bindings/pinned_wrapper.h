// PinnedWrapper: the one script object of a native object that outlives whatever the script does
// with it (the application object, a session's script object): listeners added to it must keep
// hearing events after the script drops its last reference, so the wrapper is held strongly
// rather than weakly (unlike WrappedNativeObject, whose native object dies with its wrapper).
//
// The wrapper's single internal field points at the native object; it is let go when its isolate
// is disposed, or made again in another isolate when asked from there.
//
// Ownership: a member of the native object, which it never owns. Threading: the isolate's thread.
#ifndef SRC_BINDINGS_PINNED_WRAPPER_H_
#define SRC_BINDINGS_PINNED_WRAPPER_H_

#include <v8.h>

#include "engine/v8/per_isolate_data.h"

namespace brindlex {

class PinnedWrapper : private v8_helpers::PerIsolateData::DisposeObserver {
 public:
  explicit PinnedWrapper(void* native);
  PinnedWrapper(const PinnedWrapper&) = delete;
  PinnedWrapper& operator=(const PinnedWrapper&) = delete;
  ~PinnedWrapper() override;

  // The wrapper in `isolate`, made on the first call there from `class_template`'s instance
  // template in the isolate's current context (the class's constructor does not run). Empty when
  // the engine cannot make it. `isolate` must carry a PerIsolateData.
  v8::Local<v8::Object> GetOrCreate(v8::Isolate* isolate,
                                    v8::Local<v8::FunctionTemplate> class_template);

  // The isolate of the wrapper; null before it is made and once that isolate is gone.
  v8::Isolate* isolate() const { return isolate_; }
  // The wrapper, empty while isolate() is null. Needs a handle scope of isolate().
  v8::Local<v8::Object> Get() const;

 private:
  // PerIsolateData::DisposeObserver:
  void OnDisposingIsolate(v8::Isolate* isolate) override;

  void* const native_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Object> wrapper_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_PINNED_WRAPPER_H_
