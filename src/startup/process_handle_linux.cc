#include "src/startup/process_handle.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace brindlex {

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), fd_(std::exchange(other.fd_, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, 0);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ProcessHandle::~ProcessHandle() {
  Close();
}

// static
ProcessHandle ProcessHandle::Open(pid_t pid) {
  if (pid <= 0)
    return ProcessHandle();
  // The system call rather than the C library's wrapper: this C library's <sys/pidfd.h> declares
  // it without C linkage, so C++ code cannot link against it. pidfds are opened close-on-exec.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
  if (fd < 0)
    return ProcessHandle();
  return ProcessHandle(pid, fd);
}

ProcessHandle ProcessHandle::Duplicate() const {
  if (!IsValid())
    return ProcessHandle();
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0)
    return ProcessHandle();
  return ProcessHandle(pid_, fd);
}

void ProcessHandle::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  pid_ = 0;
}

}  // namespace brindlex
