#include "engine/base/condition_variable.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace base {
namespace {

// Longer waits are cut into slices of this length: the standard library adds a wait's length to
// its clock's current reading, which overflows for very long waits and then returns at once.
constexpr TimeDelta kLongestWaitSlice = Seconds(24 * 60 * 60);

}  // namespace

ConditionVariable::ConditionVariable(Lock* lock) : lock_(lock) {
  CHECK(lock_);
}

ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::Wait() {
  lock_->AssertAcquired();
  lock_->ClearOwner();
  std::unique_lock<std::mutex> held(lock_->mutex_, std::adopt_lock);
  condition_.wait(held);
  held.release();
  lock_->SetOwnerToCurrentThread();
}

void ConditionVariable::TimedWait(TimeDelta max_time) {
  TimedWaitUntil(TimeTicks::Now() + max_time);
}

void ConditionVariable::TimedWaitUntil(TimeTicks deadline) {
  if (deadline.is_max()) {
    Wait();
    return;
  }
  TimeDelta remaining = deadline - TimeTicks::Now();
  if (!remaining.is_positive())
    return;
  remaining = std::min(remaining, kLongestWaitSlice);
  lock_->AssertAcquired();
  lock_->ClearOwner();
  std::unique_lock<std::mutex> held(lock_->mutex_, std::adopt_lock);
  condition_.wait_for(held, std::chrono::microseconds(remaining.InMicroseconds()));
  held.release();
  lock_->SetOwnerToCurrentThread();
}

void ConditionVariable::Signal() {
  condition_.notify_one();
}

void ConditionVariable::Broadcast() {
  condition_.notify_all();
}

}  // namespace base
