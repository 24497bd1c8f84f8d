/*
 * Checks both reset policies, the initial state, time limits and signalling between threads. One
 * parameterised test runs the same signal, wait and reset steps under each policy, and its table
 * holds the one answer that differs. The threaded tests rely on the events for their order and
 * join every thread before the locals those threads captured go out of scope.
 */
#include "engine/base/waitable_event.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

using ResetPolicy = WaitableEvent::ResetPolicy;
using InitialState = WaitableEvent::InitialState;

struct ResetCase {
  const char* name;
  ResetPolicy policy;
  // Whether the event is still signalled after a wait that it released.
  bool stays_signaled;
};

class WaitableEventResetTest : public testing::TestWithParam<ResetCase> {};

TEST_P(WaitableEventResetTest, SignalWaitAndReset) {
  WaitableEvent event(GetParam().policy);
  EXPECT_FALSE(event.IsSignaled());
  EXPECT_FALSE(event.TimedWait(TimeDelta()));

  event.Signal();
  event.Wait();
  EXPECT_EQ(event.IsSignaled(), GetParam().stays_signaled);

  // The manual event is still signalled here, so this changes nothing for it; the automatic event
  // lost its signal to Wait() and needs a new one.
  event.Signal();
  EXPECT_TRUE(event.TimedWait(Seconds(10)));
  EXPECT_EQ(event.TimedWait(TimeDelta()), GetParam().stays_signaled);

  event.Signal();
  event.Reset();
  EXPECT_FALSE(event.IsSignaled());
}

INSTANTIATE_TEST_SUITE_P(Policies,
                         WaitableEventResetTest,
                         testing::Values(ResetCase{"Manual", ResetPolicy::kManual, true},
                                         ResetCase{"Automatic", ResetPolicy::kAutomatic, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaitableEventTest, StartsSignaledWhenAsked) {
  WaitableEvent event(ResetPolicy::kAutomatic, InitialState::kSignaled);
  // The first query consumes the automatic event's initial signal, so the same query then answers
  // false.
  EXPECT_TRUE(event.IsSignaled());
  EXPECT_FALSE(event.IsSignaled());
}

TEST(WaitableEventTest, TimedWaitGivesUpWhenNeverSignaled) {
  WaitableEvent event;
  EXPECT_FALSE(event.TimedWait(Milliseconds(5)));
  EXPECT_FALSE(event.TimedWait(Milliseconds(-5)));
  EXPECT_FALSE(event.TimedWaitUntil(TimeTicks::Now() + Milliseconds(5)));
}

TEST(WaitableEventTest, SignalFromAnotherThreadReleasesTheWaiter) {
  WaitableEvent ping(ResetPolicy::kAutomatic);
  WaitableEvent pong(ResetPolicy::kAutomatic);
  int rounds = 0;
  std::thread other([&] {
    for (int round = 0; round < 100; ++round) {
      ping.Wait();
      // A plain int is enough: ping and pong let one thread run at a time, and the total is read
      // after join().
      ++rounds;
      pong.Signal();
    }
  });
  for (int round = 0; round < 100; ++round) {
    ping.Signal();
    pong.Wait();
  }
  other.join();
  EXPECT_EQ(rounds, 100);
}

TEST(WaitableEventTest, ManualEventReleasesEveryWaiter) {
  WaitableEvent go;
  WaitableEvent all_done;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      go.Wait();
      if (++released == 4)
        all_done.Signal();
    });
  }
  // Some threads may not have reached Wait() yet; the manual event stays signalled, so late
  // arrivals pass too.
  go.Signal();
  EXPECT_TRUE(all_done.TimedWait(Seconds(30)));
  for (std::thread& waiter : waiters)
    waiter.join();
}

}  // namespace
}  // namespace base
