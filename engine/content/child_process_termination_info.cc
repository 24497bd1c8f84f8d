/*
 * Translates a wait status, as waitpid() reports it, into a termination status and a code. What
 * the code means depends on how the process ended: an exit code after a normal exit, a signal
 * number after a signal.
 */
#include "engine/content/child_process_termination_info.h"

#include <signal.h>
#include <sys/wait.h>

#include "engine/content/result_codes.h"

namespace content {

ChildProcessTerminationInfo TerminationInfoFromWaitStatus(int wait_status) {
  ChildProcessTerminationInfo info;
  if (WIFEXITED(wait_status)) {
    info.exit_code = WEXITSTATUS(wait_status);
    info.status = info.exit_code == 0 ? TerminationStatus::kNormalTermination
                  : info.exit_code == kExitCodeOutOfMemory
                      ? TerminationStatus::kOom
                      : TerminationStatus::kAbnormalTermination;
    return info;
  }
  if (WIFSIGNALED(wait_status)) {
    // The field holds the signal's number here, so it must be read together with the status.
    info.exit_code = WTERMSIG(wait_status);
    switch (info.exit_code) {
      case SIGSEGV:
      case SIGILL:
      case SIGABRT:
      case SIGFPE:
      case SIGBUS:
      case SIGTRAP:
        info.status = TerminationStatus::kProcessCrashed;
        break;
      default:
        // SIGSYS too: the sandbox's filter ends a process that makes a call it forbids.
        info.status = TerminationStatus::kProcessWasKilled;
        break;
    }
    return info;
  }
  // Neither exited nor ended by a signal, as with a stopped process; the code keeps its default.
  info.status = TerminationStatus::kStillRunning;
  return info;
}

}  // namespace content
