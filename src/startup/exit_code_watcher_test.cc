#include "src/startup/exit_code_watcher.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

// A child process of the test, reaped when the fixture ends.
class ExitCodeWatcherTest : public testing::Test {
 protected:
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }

  // Starts a child that ends with `exit_code`, or waits for a signal when it is negative.
  pid_t StartChild(int exit_code) {
    child_ = ::fork();
    if (child_ == 0) {
      if (exit_code < 0) {
        for (;;)
          ::pause();
      }
      ::_exit(exit_code);
    }
    return child_;
  }

  // Blocks until the child has ended, leaving it unreaped so that its code can still be read.
  void WaitUntilChildEnded() {
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOWAIT), 0);
  }

  pid_t child_ = -1;
};

TEST_F(ExitCodeWatcherTest, TakesTheExitCodeOfItsChild) {
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(ProcessHandle::Open(StartChild(3))));
  ASSERT_TRUE(watcher.StartWatching());
  WaitUntilChildEnded();
  // The end of the process wins over the stop request that follows it.
  watcher.StopWatching();
  EXPECT_TRUE(watcher.saw_exit());
  EXPECT_EQ(watcher.exit_code(), 3);
}

TEST_F(ExitCodeWatcherTest, ProcessEndedBySignal) {
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(ProcessHandle::Open(StartChild(-1))));
  ASSERT_TRUE(watcher.StartWatching());
  ASSERT_EQ(::kill(child_, SIGKILL), 0);
  WaitUntilChildEnded();
  watcher.StopWatching();
  EXPECT_EQ(watcher.exit_code(), 128 + SIGKILL);
}

TEST_F(ExitCodeWatcherTest, StopEndsTheThreadWhileTheProcessRuns) {
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(ProcessHandle::Open(StartChild(-1))));
  ASSERT_TRUE(watcher.StartWatching());
  watcher.StopWatching();
  EXPECT_FALSE(watcher.saw_exit());
  EXPECT_FALSE(watcher.exit_code().has_value());
  // A second stop has nothing to do.
  watcher.StopWatching();
}

TEST_F(ExitCodeWatcherTest, DestructionStopsARunningWatcher) {
  auto watcher = std::make_unique<ExitCodeWatcher>();
  ASSERT_TRUE(watcher->Initialize(ProcessHandle::Open(StartChild(-1))));
  ASSERT_TRUE(watcher->StartWatching());
  watcher.reset();  // Must not wait for the child to end.
}

TEST_F(ExitCodeWatcherTest, RefusesToRunWithoutAProcess) {
  ExitCodeWatcher watcher;
  EXPECT_FALSE(watcher.StartWatching());
  EXPECT_FALSE(watcher.Initialize(ProcessHandle()));
  EXPECT_FALSE(watcher.StartWatching());
}

TEST_F(ExitCodeWatcherTest, InitializesAndStartsOnce) {
  ExitCodeWatcher watcher;
  ASSERT_TRUE(watcher.Initialize(ProcessHandle::Open(StartChild(-1))));
  EXPECT_FALSE(watcher.Initialize(ProcessHandle::Open(::getpid())));
  ASSERT_TRUE(watcher.StartWatching());
  EXPECT_FALSE(watcher.StartWatching());
}

TEST(ProcessHandleTest, OpensOnlyRunningProcesses) {
  EXPECT_TRUE(ProcessHandle::Open(::getpid()).IsValid());
  EXPECT_FALSE(ProcessHandle::Open(0).IsValid());
  EXPECT_FALSE(ProcessHandle::Open(-1).IsValid());
  // Larger than any process id the system hands out.
  EXPECT_FALSE(ProcessHandle::Open(INT_MAX).IsValid());
}

TEST(ProcessHandleTest, MovesOwnership) {
  ProcessHandle first = ProcessHandle::Open(::getpid());
  const int fd = first.fd();
  ProcessHandle second = std::move(first);
  EXPECT_FALSE(first.IsValid());  // NOLINT(bugprone-use-after-move): the moved-from state.
  EXPECT_EQ(second.fd(), fd);
  EXPECT_EQ(second.pid(), ::getpid());
}

}  // namespace
}  // namespace brindlex
