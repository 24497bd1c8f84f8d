/*
 * Both scopes look at the process role once, at construction, and afterwards only a pointer that
 * is set or null records the outcome. Close() resets that pointer, so a second Close() or the
 * destructor after it does nothing.
 */
#include "src/bindings/isolate_scopes.h"

#include "src/common/process_role.h"

namespace brindlex {

ScopedIsolateLock::ScopedIsolateLock(v8::Isolate* isolate) {
  if (IsMainProcess())
    locker_ = std::make_unique<v8::Locker>(isolate);
}

ScopedIsolateLock::~ScopedIsolateLock() {
  Close();
}

void ScopedIsolateLock::Close() {
  locker_.reset();
}

ScopedMicrotaskCheckpoint::ScopedMicrotaskCheckpoint(v8::Isolate* isolate,
                                                     v8::MicrotaskQueue* microtask_queue,
                                                     bool skip_main_checkpoint,
                                                     v8::MicrotasksScope::Type kind) {
  if (!IsMainProcess()) {
    scope_ = std::make_unique<v8::MicrotasksScope>(isolate, microtask_queue, kind);
    return;
  }
  if (skip_main_checkpoint)
    return;
  // The isolate's own checkpoint runs only its default queue, so a context with a separate queue
  // needs the call on that queue.
  if (microtask_queue)
    microtask_queue->PerformCheckpoint(isolate);
  else
    isolate->PerformMicrotaskCheckpoint();
}

ScopedMicrotaskCheckpoint::~ScopedMicrotaskCheckpoint() {
  Close();
}

void ScopedMicrotaskCheckpoint::Close() {
  scope_.reset();
}

}  // namespace brindlex
