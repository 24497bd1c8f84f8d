#include "engine/base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace base {

namespace {

// The system calls rather than the C library's wrappers: this C library's <sys/pidfd.h> declares
// them without C linkage, so C++ code cannot link against them.
int OpenPidfd(int pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0u));
}

bool SendSignal(int pidfd, int signal_number) {
  return ::syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0u) == 0;
}

// A pidfd becomes readable when its process has ended.
void WaitForEnd(int pidfd) {
  pollfd entry{.fd = pidfd, .events = POLLIN, .revents = 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), fd_(std::exchange(other.fd_, -1)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Close();
    pid_ = std::exchange(other.pid_, 0);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Process::~Process() {
  Close();
}

// static
Process Process::Open(int pid) {
  if (pid <= 0)
    return Process();
  const int fd = OpenPidfd(pid);
  return fd < 0 ? Process() : Process(pid, fd);
}

bool Process::Terminate(int /*exit_code*/, bool wait) const {
  if (!IsValid() || !SendSignal(fd_, SIGKILL))
    return false;
  if (wait)
    WaitForEnd(fd_);
  return true;
}

void Process::Close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  pid_ = 0;
}

void EnsureProcessTerminated(Process process) {
  // A process that has ended already refuses the signal; nothing else is left to do for it.
  if (process.IsValid())
    process.Terminate(0, /*wait=*/false);
}

bool CreateStdioPipe(int* read_fd, int* write_fd) {
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *read_fd = *write_fd = -1;
    return false;
  }
  *read_fd = fds[0];
  *write_fd = fds[1];
  return true;
}

}  // namespace base
