#include "engine/sandbox/namespace_sandbox.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/base/eintr_wrapper.h"

namespace sandbox {

namespace {

std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

bool WriteWholeFile(const char* path, const std::string& text) {
  const int fd = HANDLE_EINTR(::open(path, O_WRONLY | O_CLOEXEC));
  if (fd < 0)
    return false;
  const bool written =
      HANDLE_EINTR(::write(fd, text.data(), text.size())) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// Waits for `pid`; true when it exited with 0.
bool ChildSucceeded(pid_t pid) {
  int status = 0;
  if (HANDLE_EINTR(::waitpid(pid, &status, __WALL)) != pid)
    return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A stack for the short-lived child below, which runs two system calls and leaves.
alignas(16) char g_helper_stack[64 * 1024];

// Runs in a process that shares the caller's file-system view (CLONE_FS): its own fdinfo folder
// becomes the shared root and working directory, and goes away, empty, when it exits (after which
// even "/" no longer resolves for a new chdir: nothing can be found under it).
int ChrootToOwnFdinfo(void*) {
  if (::chroot("/proc/self/fdinfo") != 0 || ::chdir("/") != 0)
    return 1;
  return 0;
}

pid_t CloneHelper(int (*function)(void*), int flags) {
  return ::clone(function, g_helper_stack + sizeof(g_helper_stack), flags | SIGCHLD, nullptr);
}

bool DropCapabilities() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

bool EnterUserAndNetworkNamespaces(std::string* error) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    *error = Reason("no user and network namespaces");
    return false;
  }
  // The same ids inside as outside: files it was handed keep their owner, and nothing in the
  // process takes itself for the superuser. Groups cannot change there, or a group that denies
  // the user something could be dropped.
  if (!WriteWholeFile("/proc/self/setgroups", "deny") ||
      !WriteWholeFile("/proc/self/uid_map",
                      std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteWholeFile("/proc/self/gid_map",
                      std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
    *error = Reason("the namespace's ids could not be mapped");
    return false;
  }
  return true;
}

bool EnterEmptyRoot(std::string* error) {
  const pid_t pid = CloneHelper(&ChrootToOwnFdinfo, CLONE_FS);
  if (pid < 0) {
    *error = Reason("no helper for the empty root");
    return false;
  }
  if (!ChildSucceeded(pid)) {
    *error = "the helper could not change the root";
    return false;
  }
  // What the namespace gave is not needed any more: without it, nothing can undo the above.
  if (!DropCapabilities()) {
    *error = Reason("the capabilities could not be dropped");
    return false;
  }
  return true;
}

}  // namespace sandbox
