#include "engine/base/stack_dumping.h"

#include <execinfo.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace base::debug {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;

std::atomic<bool> g_enabled{false};

void WriteToStderr(const char* text) {
  // Only async-signal-safe calls from here on.
  const ssize_t ignored = ::write(STDERR_FILENO, text, ::strlen(text));
  (void)ignored;
}

void DumpStackAndReraise(int signal_number) {
  WriteToStderr("Received a fatal signal; stack trace:\n");
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
  // Restore the default action and raise again, so that the process ends the way the signal
  // would have ended it (core dump, exit status) and a parent sees the real cause.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

bool EnableInProcessStackDumping() {
  if (g_enabled.exchange(true))
    return true;
  // backtrace() loads its unwinder on first use, which is not safe inside a signal handler:
  // load it now.
  void* warm_up[1];
  ::backtrace(warm_up, 1);
  struct sigaction action = {};
  action.sa_handler = &DumpStackAndReraise;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  bool installed = true;
  for (int signal_number : kFatalSignals)
    installed = ::sigaction(signal_number, &action, nullptr) == 0 && installed;
  return installed;
}

bool IsInProcessStackDumpingEnabled() {
  return g_enabled.load();
}

}  // namespace base::debug
