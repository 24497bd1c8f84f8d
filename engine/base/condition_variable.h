// ConditionVariable: lets threads wait, under a Lock, until another thread changes what the lock
// protects.
//
// Waits may wake without a signal, so callers wait in a loop on their own condition. The
// deadline-taking waits compare against TimeTicks, the engine's monotonic clock.
//
// Threading: Wait*() is called with the bound Lock held (it is released while waiting and taken
// again before returning); Signal() and Broadcast() from any thread, with or without the lock.
#ifndef ENGINE_BASE_CONDITION_VARIABLE_H_
#define ENGINE_BASE_CONDITION_VARIABLE_H_

#include <condition_variable>

#include "engine/base/lock.h"
#include "engine/base/time.h"

namespace base {

class ConditionVariable {
 public:
  // `lock` must outlive this object.
  explicit ConditionVariable(Lock* lock);
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;
  ~ConditionVariable();

  void Wait();
  // Returns when signalled (or spuriously woken), or once `max_time` has passed.
  void TimedWait(TimeDelta max_time);
  // Returns when signalled (or spuriously woken), or once `deadline` is reached; a maximal
  // deadline waits without a limit.
  void TimedWaitUntil(TimeTicks deadline);

  void Signal();
  void Broadcast();

 private:
  Lock* const lock_;
  std::condition_variable condition_;
};

}  // namespace base

#endif  // ENGINE_BASE_CONDITION_VARIABLE_H_
