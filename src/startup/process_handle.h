// ProcessHandle: an owned handle on another process, which stays valid (and names the same
// process) even after that process has ended and its id has been reused. A pidfd on this
// platform.
//
// Threading: a value type, move-only; use from one thread at a time.
#ifndef SRC_STARTUP_PROCESS_HANDLE_H_
#define SRC_STARTUP_PROCESS_HANDLE_H_

#include <sys/types.h>

namespace brindlex {

class ProcessHandle {
 public:
  // An invalid handle.
  ProcessHandle() = default;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ~ProcessHandle();

  // Opens a handle on the running process `pid`, with the right to learn when it ends and nothing
  // more; not inherited by child processes. Invalid when there is no such process or it may not be
  // watched (errno tells why).
  static ProcessHandle Open(pid_t pid);

  // A second handle on the same process with the same rights, owned by the caller; invalid when
  // this one is (or the system has no descriptor left).
  ProcessHandle Duplicate() const;

  bool IsValid() const { return fd_ >= 0; }
  pid_t pid() const { return pid_; }
  // The pidfd, owned by this object; -1 when invalid.
  int fd() const { return fd_; }

 private:
  ProcessHandle(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  void Close();

  pid_t pid_ = 0;
  int fd_ = -1;
};

}  // namespace brindlex

#endif  // SRC_STARTUP_PROCESS_HANDLE_H_
