/*
 * Drives the poller against a model loop with a real port and looks at what each poll leaves
 * there. Packets with an overlapped pointer must survive a poll for the loop's RunOnce() to
 * dispatch, while empty wake-ups must vanish. The first tests cover replacing the port at
 * creation; the later ones start a second thread to check that a timer, a wake-up or destruction
 * ends a wait that has no time limit.
 */
#include "src/platform_win/platform_loop_poller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "src/platform_win/testing/model_completion_port_loop.h"
#include "src/platform_win/testing/platform_loop_poller_testing.h"
#include "winsys/testing/kernel_testing.h"

namespace brindlex {
namespace {

using Clock = std::chrono::steady_clock;
using testing::ModelCompletionPortLoop;

// If the query fails, the expectation is recorded and 0 comes back, which matches neither of the
// values (1 and 2) the tests compare with.
winsys::DWORD PortConcurrency(winsys::HANDLE port) {
  winsys::DWORD concurrency = 0;
  EXPECT_TRUE(winsys::testing::GetCompletionPortConcurrency(port, &concurrency));
  return concurrency;
}

// Runs one poll and answers how long it took, in milliseconds.
int64_t TimedPoll(PlatformLoopPoller& poller) {
  // The cast below drops fractions, so 59.9 ms counts as 59. The minimums in the tests lie under
  // the timer lengths (50 for a 60 ms timer, 30 for 40) to leave room for this and for timer
  // granularity.
  const Clock::time_point start = Clock::now();
  poller.PollLoopEvents();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(PlatformLoopPollerTest, OnlyASingleProcessorMachineGetsANewPort) {
  for (int processors : {1, 2, 8}) {
    ModelCompletionPortLoop loop;
    const winsys::HANDLE original = loop.completion_port();
    // The processor count is passed in, so the single-processor branch runs on any machine.
    auto poller = testing::CreatePlatformLoopPollerWithProcessors(NodeIntegrationKind::kMain, &loop,
                                                                  processors);
    if (processors == 1) {
      EXPECT_NE(loop.completion_port(), original);
      EXPECT_EQ(PortConcurrency(loop.completion_port()), 2u);
      // The old port was closed.
      EXPECT_FALSE(winsys::CloseHandle(original));
    } else {
      EXPECT_EQ(loop.completion_port(), original);
      EXPECT_EQ(PortConcurrency(original), 1u);
    }
  }
}

TEST(PlatformLoopPollerTest, APortThatIsNoHandleIsNotClosedButStillReplaced) {
  for (winsys::HANDLE none : {static_cast<winsys::HANDLE>(nullptr), winsys::INVALID_HANDLE_VALUE}) {
    ModelCompletionPortLoop loop;
    const winsys::HANDLE kept = loop.completion_port();
    loop.set_completion_port(none);
    const size_t handles_before = winsys::testing::OpenHandleCount();
    auto poller =
        testing::CreatePlatformLoopPollerWithProcessors(NodeIntegrationKind::kUtility, &loop, 1);
    // Exactly one more open handle: a port was created and no other handle was closed in exchange.
    EXPECT_EQ(winsys::testing::OpenHandleCount(), handles_before + 1);
    EXPECT_EQ(PortConcurrency(loop.completion_port()), 2u);
    // The new port is closed by hand before the loop gets its original one back, in the same order
    // as ReplaceCompletionPort() closes a port and then stores another.
    winsys::CloseHandle(loop.completion_port());
    loop.set_completion_port(kept);
  }
}

TEST(PlatformLoopPollerDeathTest, ALoopWithActiveHandlesCannotGetANewPort) {
  ModelCompletionPortLoop loop;
  // This gives the loop an active handle, so the fatal check in ReplaceCompletionPort() fires. The
  // count of 1 below is needed to reach it.
  loop.InitAsync();
  EXPECT_DEATH(
      testing::CreatePlatformLoopPollerWithProcessors(NodeIntegrationKind::kMain, &loop, 1), "");
}

// The poll step, case by case: what the loop holds, how long the poll may take, and what is left
// on the port afterwards.
TEST(PlatformLoopPollerTest, PollTable) {
  // `prepare` runs after the poller is built and just before the timed poll. The time must be at
  // least `min_ms` and less than `max_ms`.
  struct Case {
    const char* name;
    std::function<void(ModelCompletionPortLoop&)> prepare;
    int64_t min_ms;
    int64_t max_ms;
    size_t left_on_port;
  } const cases[] = {
      {"nothing active: no wait, a queued wake-up is consumed",
       [](ModelCompletionPortLoop& loop) {
         // The null overlapped pointer marks an empty wake-up: the poll dequeues it and posts
         // nothing back, so 0 packets remain.
         winsys::PostQueuedCompletionStatus(loop.completion_port(), 0, 0, nullptr);
       },
       0, 1000, 0},
      {"stopped loop: no wait, a queued completion is put back",
       [](ModelCompletionPortLoop& loop) {
         loop.InitAsync();
         loop.RunOnce();
         loop.Stop();
         // This packet carries the loop's async overlapped pointer, so the poll takes it off and
         // posts it back, leaving 1.
         loop.SendAsyncWakeup();
       },
       0, 1000, 1},
      {"timer: the wait ends at its due time",
       [](ModelCompletionPortLoop& loop) {
         // If the packet that starting a timer queues were still there, it would end the poll at
         // once and miss the 50 ms minimum.
         loop.StartTimer(60);
         loop.RunOnce();  // takes the timer's own wake-up packet
       },
       50, 5000, 0},
      {"timer already due: no wait",
       [](ModelCompletionPortLoop& loop) {
         loop.StartTimer(10);
         loop.RunOnce();
         // The loop's time is now 10 ms past the due time, so the timeout is 0 rather than
         // negative, which would mean no limit.
         loop.AdvanceTime(20);
       },
       0, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelCompletionPortLoop loop;
    // Built directly, not through the factory, so the loop keeps its own port whatever the
    // machine's processor count.
    PlatformLoopPoller poller(NodeIntegrationKind::kRenderer, &loop);
    c.prepare(loop);
    const int64_t took = TimedPoll(poller);
    EXPECT_GE(took, c.min_ms);
    EXPECT_LT(took, c.max_ms);
    EXPECT_EQ(winsys::testing::QueuedCompletionPacketCount(loop.completion_port()), c.left_on_port);
  }
}

TEST(PlatformLoopPollerTest, ACompletionIsPutBackOnceUnchangedAndTheLoopDispatchesIt) {
  ModelCompletionPortLoop loop;
  loop.InitAsync();
  loop.RunOnce();
  PlatformLoopPoller poller(NodeIntegrationKind::kMain, &loop);
  winsys::OVERLAPPED io;
  // 512 and 77 are arbitrary, recognizable values; the size, the key and the pointer must all come
  // back as posted.
  winsys::PostQueuedCompletionStatus(loop.completion_port(), 512, 77, &io);
  poller.PollLoopEvents();
  ASSERT_EQ(winsys::testing::QueuedCompletionPacketCount(loop.completion_port()), 1u);
  winsys::DWORD bytes = 0;
  winsys::ULONG_PTR key = 0;
  winsys::OVERLAPPED* overlapped = nullptr;
  // A timeout of 0 only takes what is already queued. It also removes the packet, so the dispatch
  // half below has to post it again.
  ASSERT_TRUE(
      winsys::GetQueuedCompletionStatus(loop.completion_port(), &bytes, &key, &overlapped, 0));
  EXPECT_EQ(bytes, 512u);
  EXPECT_EQ(key, 77u);
  EXPECT_EQ(overlapped, &io);

  winsys::PostQueuedCompletionStatus(loop.completion_port(), 512, 77, &io);
  poller.PollLoopEvents();
  EXPECT_EQ(loop.RunOnce(), 1);
  EXPECT_EQ(loop.dispatched().back(), &io);
}

TEST(PlatformLoopPollerTest, ATimerStartedDuringAnUnlimitedWaitEndsItAndLimitsTheNextOne) {
  ModelCompletionPortLoop loop;
  loop.InitAsync();
  loop.RunOnce();
  PlatformLoopPoller poller(NodeIntegrationKind::kMain, &loop);
  // The active async handle without a timer gives -1, which becomes INFINITE when the poll casts
  // it to a DWORD. The thread below can thus be ended only by a packet.
  ASSERT_EQ(loop.BackendTimeout(), -1);
  std::thread embed([&] { poller.PollLoopEvents(); });
  // Gives the embed thread time to read the unlimited timeout and enter the wait before the timer
  // starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Script code run by an engine task starts a timer while the embed thread waits.
  loop.StartTimer(40);
  embed.join();
  // The timer's wake-up has no overlapped pointer, so the poll consumed it and the next run has
  // nothing to dispatch. That run leaves the 40 ms timer to limit the second poll.
  EXPECT_EQ(winsys::testing::QueuedCompletionPacketCount(loop.completion_port()), 0u);
  EXPECT_EQ(loop.RunOnce(), 0);
  EXPECT_EQ(loop.BackendTimeout(), 40);
  EXPECT_GE(TimedPoll(poller), 30);
}

TEST(PlatformLoopPollerTest, TeardownWakeUpEndsAnUnlimitedWait) {
  ModelCompletionPortLoop loop;
  loop.InitAsync();
  loop.RunOnce();
  PlatformLoopPoller poller(NodeIntegrationKind::kMain, &loop);
  std::thread embed([&] { poller.PollLoopEvents(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The same call that WakePoll() makes, issued here without destroying the poller.
  loop.SendAsyncWakeup();
  embed.join();
  // The wake-up's packet was put back for the loop, once.
  EXPECT_EQ(winsys::testing::QueuedCompletionPacketCount(loop.completion_port()), 1u);
  EXPECT_EQ(loop.RunOnce(), 1);
  EXPECT_EQ(loop.dispatched().back(), loop.async_overlapped());
}

TEST(PlatformLoopPollerTest, DestroyingTheIntegrationWakesThePollThroughThePort) {
  ModelCompletionPortLoop loop;
  {
    // The factory uses the machine's real processor count, so the loop must still be idle here:
    // with one processor, an active handle would fail the fatal check.
    auto poller = CreatePlatformLoopPoller(NodeIntegrationKind::kWebWorker, &loop);
    poller->PrepareEmbedThread();
  }
  // The destructor stopped the embed thread at the end of the scope; the packet of its wake-up is
  // still queued for the loop.
  EXPECT_EQ(winsys::testing::QueuedCompletionPacketCount(loop.completion_port()), 1u);
  EXPECT_EQ(loop.RunOnce(), 1);
}

}  // namespace
}  // namespace brindlex
