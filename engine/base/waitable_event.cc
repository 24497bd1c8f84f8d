#include "engine/base/waitable_event.h"

namespace base {

WaitableEvent::WaitableEvent(ResetPolicy reset_policy, InitialState initial_state)
    : reset_policy_(reset_policy), signaled_(initial_state == InitialState::kSignaled) {}

WaitableEvent::~WaitableEvent() = default;

void WaitableEvent::Signal() {
  AutoLock hold(lock_);
  if (signaled_)
    return;
  signaled_ = true;
  // An automatic-reset event releases one waiter only; waking them all would let the others
  // find the signal already consumed and go back to sleep, which is correct but wasteful.
  if (reset_policy_ == ResetPolicy::kManual)
    condition_.Broadcast();
  else
    condition_.Signal();
}

void WaitableEvent::Reset() {
  AutoLock hold(lock_);
  signaled_ = false;
}

bool WaitableEvent::IsSignaled() {
  AutoLock hold(lock_);
  if (!signaled_)
    return false;
  ConsumeSignalLocked();
  return true;
}

void WaitableEvent::Wait() {
  TimedWaitUntil(TimeTicks::Max());
}

bool WaitableEvent::TimedWait(TimeDelta wait_delta) {
  if (wait_delta.is_max())
    return TimedWaitUntil(TimeTicks::Max());
  return TimedWaitUntil(TimeTicks::Now() + wait_delta);
}

bool WaitableEvent::TimedWaitUntil(TimeTicks deadline) {
  AutoLock hold(lock_);
  while (!signaled_) {
    if (!deadline.is_max() && TimeTicks::Now() >= deadline)
      return false;
    condition_.TimedWaitUntil(deadline);
  }
  ConsumeSignalLocked();
  return true;
}

void WaitableEvent::ConsumeSignalLocked() {
  lock_.AssertAcquired();
  if (reset_policy_ == ResetPolicy::kAutomatic)
    signaled_ = false;
}

}  // namespace base
