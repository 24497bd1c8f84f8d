// ExitCodeWatcher: watches, on a thread of its own, for another process to end, and takes its
// exit code. The crash handler runs one on its client so that it learns how the client ended.
//
// Lifecycle: Initialize() with the process, then StartWatching(). The watcher thread ends when
// the process ends, or when StopWatching() (or the destructor) wakes it; both join the thread, so
// no thread outlives the watcher.
//
// Threading: every method but exit_code() on the thread that made the watcher (the primary
// thread); exit_code() on any thread.
#ifndef SRC_STARTUP_EXIT_CODE_WATCHER_H_
#define SRC_STARTUP_EXIT_CODE_WATCHER_H_

#include <mutex>
#include <optional>
#include <thread>

#include "src/startup/process_handle.h"

namespace brindlex {

class ExitCodeWatcher {
 public:
  ExitCodeWatcher();
  ExitCodeWatcher(const ExitCodeWatcher&) = delete;
  ExitCodeWatcher& operator=(const ExitCodeWatcher&) = delete;
  // Stops watching when it still does.
  ~ExitCodeWatcher();

  // Takes the process to watch. False (and the watcher stays unusable) when the handle is invalid,
  // the watcher was initialised already, or the wake-up channel cannot be made.
  bool Initialize(ProcessHandle process);

  // Starts the watcher thread. False when not initialised, started before, or the thread cannot
  // be made.
  bool StartWatching();

  // Wakes the watcher thread and waits for it to end. Does nothing when it is not running.
  void StopWatching();

  // The process's exit code once the watcher has seen it end (a process ended by signal N reads as
  // 128 + N). Nothing while it runs, and nothing when the platform does not tell this process the
  // code: on this platform only a parent learns its child's exit code.
  std::optional<int> exit_code() const;

  // Whether the watcher saw the process end.
  bool saw_exit() const;

 private:
  void Watch();
  void RecordExit();

  ProcessHandle process_;
  // Written by StopWatching() to wake the watcher thread; -1 before Initialize().
  int wake_fd_ = -1;
  std::thread thread_;
  bool started_ = false;

  mutable std::mutex lock_;
  bool saw_exit_ = false;         // Guarded by lock_.
  std::optional<int> exit_code_;  // Guarded by lock_.
};

}  // namespace brindlex

#endif  // SRC_STARTUP_EXIT_CODE_WATCHER_H_
