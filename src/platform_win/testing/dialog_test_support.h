// Helpers for tests of the dialogs: waiting for a promise that a dialog thread settles, and a
// gate that holds dialog answerers until enough dialogs are open at once.
#ifndef SRC_PLATFORM_WIN_TESTING_DIALOG_TEST_SUPPORT_H_
#define SRC_PLATFORM_WIN_TESTING_DIALOG_TEST_SUPPORT_H_

#include <v8.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/condition_variable.h"
#include "engine/base/lock.h"

namespace brindlex::testing {

// Runs `run_until_idle` until `done` answers true; false after five seconds.
inline bool RunUntil(const std::function<void()>& run_until_idle,
                     const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    run_until_idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Arrive() blocks until `count` callers arrived (or five seconds passed); answers whether all
// did.
class Gate {
 public:
  explicit Gate(int count) : remaining_(count) {}

  bool Arrive() {
    base::AutoLock hold(lock_);
    if (--remaining_ <= 0) {
      all_arrived_.Broadcast();
      return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (remaining_ > 0 && std::chrono::steady_clock::now() < deadline)
      all_arrived_.TimedWait(base::TimeDelta::FromMilliseconds(50));
    return remaining_ <= 0;
  }

 private:
  base::Lock lock_;
  base::ConditionVariable all_arrived_{&lock_};
  int remaining_;
};

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_DIALOG_TEST_SUPPORT_H_
