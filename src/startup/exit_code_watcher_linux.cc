#include "src/startup/exit_code_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "engine/base/logging.h"
#include "engine/base/platform_thread.h"

namespace brindlex {

namespace {

// 15 bytes: the most the system keeps of a thread name.
constexpr char kWatcherThreadName[] = "ExitCodeWatcher";

// The shell's convention for a process ended by a signal.
constexpr int kSignalExitCodeBase = 128;

}  // namespace

ExitCodeWatcher::ExitCodeWatcher() = default;

ExitCodeWatcher::~ExitCodeWatcher() {
  StopWatching();
  if (wake_fd_ >= 0)
    ::close(wake_fd_);
}

bool ExitCodeWatcher::Initialize(ProcessHandle process) {
  if (!process.IsValid() || process_.IsValid())
    return false;
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0)
    return false;
  process_ = std::move(process);
  return true;
}

bool ExitCodeWatcher::StartWatching() {
  if (!process_.IsValid() || started_)
    return false;
  try {
    thread_ = std::thread(&ExitCodeWatcher::Watch, this);
  } catch (const std::system_error& error) {
    LOG(ERROR) << "cannot start the exit-code watcher thread: " << error.what();
    return false;
  }
  started_ = true;
  return true;
}

void ExitCodeWatcher::StopWatching() {
  if (!thread_.joinable())
    return;
  const uint64_t one = 1;
  // One write to our own eventfd cannot fail (the counter cannot overflow); if it did, joining
  // would wait for the client to end instead of stopping.
  CHECK(::write(wake_fd_, &one, sizeof(one)) == static_cast<ssize_t>(sizeof(one)));
  thread_.join();
}

std::optional<int> ExitCodeWatcher::exit_code() const {
  std::lock_guard<std::mutex> guard(lock_);
  return exit_code_;
}

bool ExitCodeWatcher::saw_exit() const {
  std::lock_guard<std::mutex> guard(lock_);
  return saw_exit_;
}

void ExitCodeWatcher::Watch() {
  base::PlatformThread::SetName(kWatcherThreadName);
  pollfd fds[2] = {{process_.fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, /*timeout=*/-1);
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      LOG(ERROR) << "the exit-code watcher cannot wait: errno " << errno;
      return;
    }
    // The process's end wins over a simultaneous stop request, so that its code is not lost.
    if (fds[0].revents != 0) {
      RecordExit();
      return;
    }
    if (fds[1].revents != 0)
      return;
  }
}

void ExitCodeWatcher::RecordExit() {
  siginfo_t info{};
  // WNOWAIT: the exit code is only looked at; a parent still reaps its child itself. Any process
  // but our own child answers ECHILD, and its code stays unknown.
  const bool known = ::waitid(P_PIDFD, static_cast<id_t>(process_.fd()), &info,
                              WEXITED | WNOHANG | WNOWAIT) == 0 &&
                     info.si_pid != 0;
  std::lock_guard<std::mutex> guard(lock_);
  saw_exit_ = true;
  if (!known)
    return;
  exit_code_ = info.si_code == CLD_EXITED ? info.si_status : kSignalExitCodeBase + info.si_status;
}

}  // namespace brindlex
