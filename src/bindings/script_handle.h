// PersistentScriptHandle: a strong handle on one script value that outlives the handle scope it
// came from, and remembers its isolate.
//
//   PersistentScriptHandle<v8::Function> callback(isolate, function);
//   ...later, in a handle scope on the same thread...
//   v8::Local<v8::Function> local = callback.Get(isolate);
//
// Copies are independent: copying or assigning makes a new persistent handle on the same value,
// so each copy is released on its own. Moving hands the handle over and leaves the source empty.
// An empty handle has no value; made from an empty local it still knows its isolate.
//
// Threading: made, used, copied and destroyed on the isolate's thread only. For script functions
// that are released from other threads use SharedScriptFunction.
#ifndef SRC_BINDINGS_SCRIPT_HANDLE_H_
#define SRC_BINDINGS_SCRIPT_HANDLE_H_

#include <v8.h>

#include <utility>

#include "engine/base/logging.h"

namespace brindlex {

template <typename T = v8::Value>
class PersistentScriptHandle {
 public:
  PersistentScriptHandle() = default;
  PersistentScriptHandle(v8::Isolate* isolate, v8::Local<T> value) : isolate_(isolate) {
    CHECK(isolate);
    if (!value.IsEmpty())
      handle_.Reset(isolate, value);
  }
  PersistentScriptHandle(const PersistentScriptHandle& other) : isolate_(other.isolate_) {
    if (!other.handle_.IsEmpty())
      handle_.Reset(isolate_, other.handle_);
  }
  PersistentScriptHandle& operator=(const PersistentScriptHandle& other) {
    // Copy first, so that assigning a handle to itself keeps its value.
    PersistentScriptHandle copy(other);
    *this = std::move(copy);
    return *this;
  }
  PersistentScriptHandle(PersistentScriptHandle&& other) noexcept
      : isolate_(std::exchange(other.isolate_, nullptr)), handle_(std::move(other.handle_)) {}
  PersistentScriptHandle& operator=(PersistentScriptHandle&& other) noexcept {
    if (this != &other) {
      handle_.Reset();
      isolate_ = std::exchange(other.isolate_, nullptr);
      handle_ = std::move(other.handle_);
    }
    return *this;
  }
  ~PersistentScriptHandle() { Reset(); }

  // Disposes the handle and forgets the isolate.
  void Reset() {
    handle_.Reset();
    isolate_ = nullptr;
  }

  // A local handle on the value (empty when there is none), in the caller's handle scope.
  v8::Local<T> Get(v8::Isolate* isolate) const {
    if (handle_.IsEmpty())
      return {};
    CHECK(isolate == isolate_) << "a handle is read in another isolate ";
    return handle_.Get(isolate);
  }

  bool IsEmpty() const { return handle_.IsEmpty(); }
  v8::Isolate* isolate() const { return isolate_; }

 private:
  v8::Isolate* isolate_ = nullptr;
  v8::Global<T> handle_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_HANDLE_H_
