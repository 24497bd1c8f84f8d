/*
 * Runs a small table of hooks when a termination signal is about to end the process.
 * AddTerminationSignalHook() fills a free slot and, the first time, installs RunHooksAndReraise()
 * as the handler. On delivery that handler calls the hooks in slot order, restores the saved
 * action and raises the signal again. The mutex orders only the adders; the handler cannot lock,
 * so it reads the table through atomics.
 */
#include "engine/base/termination_signals.h"

#include <errno.h>
#include <signal.h>

#include <atomic>
#include <mutex>

namespace base {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kTerminationSignalCount = sizeof(kTerminationSignals) / sizeof(int);

// Lock-free, so that the handler may read them.
static_assert(std::atomic<TerminationSignalHook>::is_always_lock_free);
std::atomic<TerminationSignalHook> g_hooks[kMaxTerminationSignalHooks];
std::atomic<bool> g_hooks_ran{false};
// Each signal's action from before the handler; only written before the handler is installed.
struct sigaction g_previous_actions[kTerminationSignalCount];

std::mutex& InstallLock() {
  // Never deleted, so the lock still works while static objects are destroyed at exit.
  static std::mutex* lock = new std::mutex();
  return *lock;
}

bool EndsTheProcess(const struct sigaction& action) {
  // With SA_SIGINFO the handler is in sa_sigaction, so sa_handler is not compared; only the reset
  // flag decides.
  if (action.sa_flags & SA_SIGINFO)
    return action.sa_flags & SA_RESETHAND;
  return action.sa_handler == SIG_DFL ||
         (action.sa_handler != SIG_IGN && (action.sa_flags & SA_RESETHAND));
}

int IndexOf(int signal_number) {
  for (int i = 0; i < kTerminationSignalCount; ++i) {
    if (kTerminationSignals[i] == signal_number)
      return i;
  }
  return -1;
}

void RunHooksAndReraise(int signal_number) {
  const int saved_errno = errno;
  // Once, even when a second termination signal reaches another thread meanwhile.
  if (!g_hooks_ran.exchange(true)) {
    for (std::atomic<TerminationSignalHook>& slot : g_hooks) {
      if (TerminationSignalHook hook = slot.load(std::memory_order_acquire))
        hook();
    }
  }
  const int index = IndexOf(signal_number);
  // Must come before raise(), or the pending signal would enter this handler again.
  if (index >= 0)
    sigaction(signal_number, &g_previous_actions[index], nullptr);
  // Blocked while this handler runs: it is delivered, with the earlier action, on return.
  raise(signal_number);
  errno = saved_errno;
}

void InstallHandlers() {
  struct sigaction action = {};
  action.sa_handler = &RunHooksAndReraise;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Masks all three, so that SIGINT cannot interrupt the handler on this thread while it deals
  // with SIGTERM.
  for (int signal_number : kTerminationSignals)
    sigaddset(&action.sa_mask, signal_number);
  for (int i = 0; i < kTerminationSignalCount; ++i) {
    struct sigaction current;
    if (sigaction(kTerminationSignals[i], nullptr, &current) != 0 || !EndsTheProcess(current))
      continue;
    // Saved first, because the signal may arrive as soon as the next call returns.
    g_previous_actions[i] = current;
    sigaction(kTerminationSignals[i], &action, nullptr);
  }
}

}  // namespace

bool AddTerminationSignalHook(TerminationSignalHook hook) {
  std::lock_guard<std::mutex> guard(InstallLock());
  static bool installed = false;
  for (std::atomic<TerminationSignalHook>& slot : g_hooks) {
    if (slot.load(std::memory_order_relaxed))
      continue;
    // The release pairs with the handler's acquire: a handler that sees the hook also sees the
    // data prepared for it.
    slot.store(hook, std::memory_order_release);
    // Actions are examined only once, so a signal passed over then stays without the handler when
    // later hooks are added.
    if (!installed) {
      InstallHandlers();
      installed = true;
    }
    return true;
  }
  return false;
}

}  // namespace base
