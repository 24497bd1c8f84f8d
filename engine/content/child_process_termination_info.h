// How a child process ended, as the render process host and its observers report it.
#ifndef ENGINE_CONTENT_CHILD_PROCESS_TERMINATION_INFO_H_
#define ENGINE_CONTENT_CHILD_PROCESS_TERMINATION_INFO_H_

namespace content {

// The platform's termination statuses, in its order.
enum class TerminationStatus : int {
  kNormalTermination = 0,    // exit code 0
  kAbnormalTermination = 1,  // a non-zero exit code (but kExitCodeOutOfMemory's)
  kProcessWasKilled = 2,     // ended by a signal someone sent it (SIGKILL, SIGTERM), or a kill
  kProcessCrashed = 3,       // ended by a fault signal (SIGSEGV, SIGABRT, …)
  kStillRunning = 4,
  kLaunchFailed = 5,  // the process never started
  kOom = 6,           // ran out of memory (ended with kExitCodeOutOfMemory)
  kIntegrityFailure = 7,
  kMaxValue = kIntegrityFailure,
};

struct ChildProcessTerminationInfo {
  TerminationStatus status = TerminationStatus::kNormalTermination;
  // The exit code; for a process ended by a signal, the signal's number.
  int exit_code = 0;
};

// The status of a waitpid() status word.
ChildProcessTerminationInfo TerminationInfoFromWaitStatus(int wait_status);

}  // namespace content

#endif  // ENGINE_CONTENT_CHILD_PROCESS_TERMINATION_INFO_H_
