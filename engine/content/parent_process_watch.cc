#include "engine/content/parent_process_watch.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/logging.h"

namespace content {

void EndWithParentProcess() {
  const pid_t parent = getppid();
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
    LOG(ERROR) << "this child cannot ask to end with its parent: " << std::strerror(errno);
    return;
  }
  // The parent may have ended before the request: this process was handed to another then.
  if (getppid() != parent)
    _exit(1);
}

}  // namespace content
