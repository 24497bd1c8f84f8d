#include "engine/sandbox/sandbox_linux.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace sandbox {
namespace {

// What a call made under the sandbox comes to: it works, it fails with EPERM, or the filter ends
// the process.
enum class Outcome { kWorks, kRefused, kKills };

struct Case {
  const char* name;
  std::function<long()> call;  // Answers the call's result (negative with errno on failure).
  Outcome outcome;
};

long StatPath(const char* path) {
  struct stat info;
  return ::stat(path, &info);
}

long MakeThread() {
  bool ran = false;
  std::thread([&ran] { ran = true; }).join();
  return ran ? 0 : -1;
}

long PairAndTalk() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    return -1;
  char byte = 'x';
  const bool ok = ::write(fds[0], &byte, 1) == 1 && ::read(fds[1], &byte, 1) == 1;
  ::close(fds[0]);
  ::close(fds[1]);
  return ok ? 0 : -1;
}

long SharedMemory() {
  const int fd = ::memfd_create("test", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 4096) != 0)
    return -1;
  void* memory = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return memory == MAP_FAILED ? -1 : ::munmap(memory, 4096);
}

long Fstat() {
  struct stat info;
  return ::fstat(STDERR_FILENO, &info);
}

long Exec() {
  char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
  return ::execve("/bin/true", argv, nullptr);
}

// A child that cannot enter the sandbox at all.
constexpr int kExitNoSandbox = 3;

// Runs `body` in a child of its own that entered the sandbox; answers the child's wait status
// (its exit with body's answer, or its death).
int WaitStatusOfSandboxedChild(const std::function<int(const SandboxStatus&)>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    SandboxStatus status;
    std::string error;
    ::_exit(EnterSandbox(&status, &error) ? body(status) : kExitNoSandbox);
  }
  int wait_status = -1;
  if (pid < 0 || ::waitpid(pid, &wait_status, 0) != pid)
    ADD_FAILURE() << "no sandboxed child";
  return wait_status;
}

// Makes the call in a sandboxed child, which tells how it went by its exit code (0 works, 1
// EPERM, 2 anything else) or its death.
void RunCase(const Case& c) {
  const int wait_status = WaitStatusOfSandboxedChild([&c](const SandboxStatus&) {
    errno = 0;
    const long result = c.call();
    return result >= 0 ? 0 : errno == EPERM ? 1 : 2;
  });
  switch (c.outcome) {
    case Outcome::kWorks:
      EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) << wait_status;
      break;
    case Outcome::kRefused:
      EXPECT_TRUE(WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 1) << wait_status;
      break;
    case Outcome::kKills:
      EXPECT_TRUE(WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGSYS) << wait_status;
      break;
  }
}

TEST(SandboxLinuxTest, ConfinedProcessKeepsWhatItHoldsAndReachesNothingElse) {
  if (!KernelCanSandbox())
    GTEST_SKIP() << "this kernel has no system-call filter";
  const Case cases[] = {
      {"a thread", &MakeThread, Outcome::kWorks},
      {"a pair of local sockets", &PairAndTalk, Outcome::kWorks},
      {"shared memory of its own", &SharedMemory, Outcome::kWorks},
      {"fstat of a descriptor it holds", &Fstat, Outcome::kWorks},
      {"a signal to itself", [] { return static_cast<long>(::kill(::getpid(), 0)); },
       Outcome::kWorks},
      {"open /etc/passwd",
       [] { return ::syscall(SYS_openat, AT_FDCWD, "/etc/passwd", O_RDONLY | O_CLOEXEC); },
       Outcome::kRefused},
      {"stat of a path", [] { return StatPath("/etc/passwd"); }, Outcome::kRefused},
      {"a signal to its parent", [] { return static_cast<long>(::kill(::getppid(), 0)); },
       Outcome::kRefused},
      {"a network socket", [] { return static_cast<long>(::socket(AF_INET, SOCK_STREAM, 0)); },
       Outcome::kKills},
      {"a local socket to connect",
       [] { return static_cast<long>(::socket(AF_UNIX, SOCK_STREAM, 0)); }, Outcome::kKills},
      {"a new process", [] { return ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0); }, Outcome::kKills},
      {"starting a program", &Exec, Outcome::kKills},
      {"tracing its parent", [] { return ::ptrace(PTRACE_ATTACH, ::getppid(), nullptr, nullptr); },
       Outcome::kKills},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunCase(c);
  }
}

// The namespaces come where the kernel gives them; with them, the root is empty, so that even a
// path the filter let through would find nothing.
TEST(SandboxLinuxTest, NamespacesGiveAnEmptyRoot) {
  if (!KernelCanSandbox())
    GTEST_SKIP() << "this kernel has no system-call filter";
  constexpr int kNoNamespaces = 4;
  const int wait_status = WaitStatusOfSandboxedChild([](const SandboxStatus& status) {
    if (!status.user_and_network_namespaces)
      return kNoNamespaces;
    // fstatat with AT_EMPTY_PATH passes the filter; with a path beside it, it looks in the root,
    // the folder of a process that is gone: it has nothing (no such entry, or no such process).
    struct stat info;
    const bool root_is_empty = ::fstatat(AT_FDCWD, "etc", &info, AT_EMPTY_PATH) != 0 &&
                               (errno == ENOENT || errno == ESRCH);
    return status.empty_root && root_is_empty ? 0 : 5;
  });
  ASSERT_TRUE(WIFEXITED(wait_status)) << wait_status;
  if (WEXITSTATUS(wait_status) == kNoNamespaces)
    GTEST_SKIP() << "no unprivileged user namespaces on this kernel";
  EXPECT_EQ(WEXITSTATUS(wait_status), 0);
}

}  // namespace
}  // namespace sandbox
