// WaitableEvent: a flag that threads can wait on until another thread signals it.
//
// A manual-reset event stays signalled until Reset() and releases every waiter; an automatic-reset
// event releases one waiter per Signal() and is reset by the wait that it releases. Used to hand
// a "done" or "started" from one thread to another without sleeping.
//
// Threading: every method may be called from any thread. The event must outlive every call into
// it, including waits that are still returning.
#ifndef ENGINE_BASE_WAITABLE_EVENT_H_
#define ENGINE_BASE_WAITABLE_EVENT_H_

#include "engine/base/condition_variable.h"
#include "engine/base/lock.h"
#include "engine/base/time.h"

namespace base {

class WaitableEvent {
 public:
  enum class ResetPolicy { kManual, kAutomatic };
  enum class InitialState { kNotSignaled, kSignaled };

  explicit WaitableEvent(ResetPolicy reset_policy = ResetPolicy::kManual,
                         InitialState initial_state = InitialState::kNotSignaled);
  WaitableEvent(const WaitableEvent&) = delete;
  WaitableEvent& operator=(const WaitableEvent&) = delete;
  ~WaitableEvent();

  void Signal();
  void Reset();

  // True when signalled. On an automatic-reset event a true answer consumes the signal, as a
  // wait would.
  bool IsSignaled();

  // Blocks until signalled.
  void Wait();
  // Blocks until signalled or until `wait_delta` has passed; true when signalled. A zero or
  // negative delta only tests the event.
  bool TimedWait(TimeDelta wait_delta);
  // As TimedWait, with an absolute deadline; TimeTicks::Max() waits without a limit.
  bool TimedWaitUntil(TimeTicks deadline);

 private:
  // Consumes the signal of an automatic-reset event. Called with `lock_` held, after a wait saw
  // the event signalled.
  void ConsumeSignalLocked();

  const ResetPolicy reset_policy_;
  Lock lock_;
  ConditionVariable condition_{&lock_};
  bool signaled_;
};

}  // namespace base

#endif  // ENGINE_BASE_WAITABLE_EVENT_H_
