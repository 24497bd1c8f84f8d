// The two scopes whose behaviour depends on the process role.
//
// ScopedIsolateLock: in the main process, holds the engine's locker on the isolate from
// construction to Close() (the UI thread already holds it while it runs script; the locker is
// recursive, and it keeps native completions that re-enter the engine honest). In every other
// process each isolate runs on its own thread and nothing is locked.
//
// ScopedMicrotaskCheckpoint: in the main process, runs a microtask checkpoint at construction
// (every queued microtask runs before the caller goes on) unless `skip_main_checkpoint` is set,
// and holds nothing. In every other process it opens an engine microtask scope of the given kind
// on the given queue and closes it at Close(), with the engine's rules for nested scopes (the
// outermost run-microtasks scope runs the queue when it closes, under the scoped microtask
// policy that those processes use).
//
// Order where both are taken: lock, handle scope, checkpoint scope, context; left in reverse.
//
// Threading: a scope is opened, used and closed on one thread, the isolate's (for the lock: the
// thread that wants the isolate). Close() may run twice; the destructor closes.
#ifndef SRC_BINDINGS_ISOLATE_SCOPES_H_
#define SRC_BINDINGS_ISOLATE_SCOPES_H_

#include <v8.h>

#include <memory>

namespace brindlex {

class ScopedIsolateLock {
 public:
  explicit ScopedIsolateLock(v8::Isolate* isolate);
  ScopedIsolateLock(const ScopedIsolateLock&) = delete;
  ScopedIsolateLock& operator=(const ScopedIsolateLock&) = delete;
  ~ScopedIsolateLock();

  void Close();
  // True while a locker is held (main process, before Close()).
  bool holds_lock() const { return locker_ != nullptr; }

 private:
  std::unique_ptr<v8::Locker> locker_;
};

class ScopedMicrotaskCheckpoint {
 public:
  // `microtask_queue` is the queue of the context the caller is about to use (null: the
  // isolate's default queue).
  ScopedMicrotaskCheckpoint(v8::Isolate* isolate,
                            v8::MicrotaskQueue* microtask_queue,
                            bool skip_main_checkpoint,
                            v8::MicrotasksScope::Type kind = v8::MicrotasksScope::kRunMicrotasks);
  ScopedMicrotaskCheckpoint(const ScopedMicrotaskCheckpoint&) = delete;
  ScopedMicrotaskCheckpoint& operator=(const ScopedMicrotaskCheckpoint&) = delete;
  ~ScopedMicrotaskCheckpoint();

  void Close();
  // True while an engine microtask scope is open (processes other than the main one).
  bool holds_scope() const { return scope_ != nullptr; }

 private:
  std::unique_ptr<v8::MicrotasksScope> scope_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_ISOLATE_SCOPES_H_
