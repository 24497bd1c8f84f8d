#include "engine/base/termination_signals.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

// What the hooks and the handlers of these tests did, in the child that a death test forks: the
// hooks are process-wide and never removed, so only children add them.
volatile sig_atomic_t g_hook_runs = 0;
volatile sig_atomic_t g_listener_runs = 0;

void WriteToStderr(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
  (void)ignored;
}

void CountingHook() {
  g_hook_runs = g_hook_runs + 1;
  WriteToStderr("hook ran\n");
}

void SecondHook() {
  WriteToStderr("second hook ran\n");
}

// Like the script runtime's own: installed with SA_RESETHAND, it does its part and raises the
// signal again, which then ends the process.
void SelfResettingHandler(int signal_number) {
  WriteToStderr("earlier handler ran\n");
  raise(signal_number);
}

void ListeningHandler(int) {
  g_listener_runs = g_listener_runs + 1;
}

void SetAction(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(signal_number, &action, nullptr), 0);
}

std::string NameOf(int signal_number) {
  return strsignal(signal_number);
}

class TerminationSignalsTest : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Signals,
                         TerminationSignalsTest,
                         testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_P(TerminationSignalsTest, TheHooksRunAndTheSignalStillEndsTheProcess) {
  const int signal_number = GetParam();
  SCOPED_TRACE(NameOf(signal_number));
  EXPECT_EXIT(
      {
        SetAction(signal_number, SIG_DFL, 0);
        AddTerminationSignalHook(&CountingHook);
        AddTerminationSignalHook(&SecondHook);
        raise(signal_number);
        _exit(0);
      },
      testing::KilledBySignal(signal_number), "hook ran\nsecond hook ran\n");
}

TEST_P(TerminationSignalsTest, AnEarlierSelfResettingHandlerStillRunsAfterTheHooks) {
  const int signal_number = GetParam();
  EXPECT_EXIT(
      {
        SetAction(signal_number, &SelfResettingHandler, SA_RESETHAND);
        AddTerminationSignalHook(&CountingHook);
        raise(signal_number);
        _exit(0);
      },
      testing::KilledBySignal(signal_number), "hook ran\nearlier handler ran\n");
}

// The process does not end by the signal, so its ordinary exit does the clean-up later: the hooks
// must not run now.
TEST_P(TerminationSignalsTest, ASignalThatDoesNotEndTheProcessIsLeftAlone) {
  const int signal_number = GetParam();
  EXPECT_EXIT(
      {
        SetAction(signal_number, SIG_IGN, 0);
        AddTerminationSignalHook(&CountingHook);
        raise(signal_number);
        _exit(g_hook_runs == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        SetAction(signal_number, &ListeningHandler, SA_RESTART);
        AddTerminationSignalHook(&CountingHook);
        raise(signal_number);
        raise(signal_number);
        _exit(g_hook_runs == 0 && g_listener_runs == 2 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TerminationSignalHooksTest, TheTableIsBounded) {
  EXPECT_EXIT(
      {
        bool added = true;
        for (int i = 0; i < kMaxTerminationSignalHooks; ++i)
          added = AddTerminationSignalHook(&SecondHook) && added;
        _exit(added && !AddTerminationSignalHook(&SecondHook) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace base
