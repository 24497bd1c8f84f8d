/*
 * Starts and watches real processes through pidfds: a handle wraps one descriptor and the rights
 * it was opened with, and the descriptor polls as readable once the process has ended.
 * CreateProcessW splits the line, passes this process's id to the child in an environment
 * variable, and hands out a Process that can read the child's exit code and reap it; OpenProcess
 * makes one that can do neither. A child built on this code takes that id out of its environment
 * at start-up and reports it through the native query.
 */
#include "winsys/kernel/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/kernel/kernel_object.h"
#include "winsys/testing/kernel_testing.h"

extern char** environ;

namespace winsys {

namespace {

// Where a started process finds the id of the process that started it.
constexpr char kCreatorVariable[] = "WINSYS_CREATOR_PROCESS_ID";

// Read once at start-up, and removed so that processes this one starts by other means do not
// take this process's creator for theirs.
DWORD TakeCreatorProcessId() {
  const char* value = std::getenv(kCreatorVariable);
  unsigned id = 0;
  // The value points into the environment, so it is parsed before unsetenv removes the variable. A
  // missing or malformed value falls back to the parent's id.
  const bool recorded = value && base::StringToUint(value, &id);
  unsetenv(kCreatorVariable);
  return recorded ? static_cast<DWORD>(id) : static_cast<DWORD>(getppid());
}

// Initialised at start-up and constant from then on, so the answer stays the same after the
// creator ends, when getppid would change.
const DWORD g_creator_process_id = TakeCreatorProcessId();

std::atomic<bool> g_native_query_hidden{false};

// Calls the kernel directly; gives -1 with errno set on failure. The kernel marks the descriptor
// close-on-exec, so started programs do not inherit it.
int OpenPidFd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// One process as seen through one handle. The object owns pid_fd_ and closes it when its last
// reference goes. Its fields are fixed at construction, so its methods need no lock.
class Process : public internal::KernelObject {
 public:
  static constexpr internal::ObjectKind kKind = internal::ObjectKind::kProcess;

  Process(pid_t pid, int pid_fd, DWORD access, bool started_here)
      : pid_(pid), pid_fd_(pid_fd), access_(access), started_here_(started_here) {}
  ~Process() override {
    // A child that has ended is reaped with its last handle; one still running is reaped by
    // whoever outlives it.
    if (started_here_) {
      // WNOHANG keeps the close of a handle from blocking on a running child. The descriptor is
      // closed last because waitid names the child by it.
      siginfo_t info = {};
      waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pid_fd_), &info, WEXITED | WNOHANG);
    }
    IGNORE_EINTR(close(pid_fd_));
  }

  // internal::KernelObject:
  internal::ObjectKind kind() const override { return kKind; }
  internal::WaitOutcome Wait(DWORD timeout_ms) override {
    if (!(access_ & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return internal::WaitOutcome::kFailed;
    }
    pollfd watched = {pid_fd_, POLLIN, 0};
    // poll takes -1 for no limit; INFINITE is translated to that.
    const int timeout = timeout_ms == INFINITE ? -1 : static_cast<int>(timeout_ms);
    const int ready = HANDLE_EINTR(poll(&watched, 1, timeout));
    if (ready < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return internal::WaitOutcome::kFailed;
    }
    return ready == 0 ? internal::WaitOutcome::kTimedOut : internal::WaitOutcome::kSignaled;
  }

  // Asks without blocking: the zero timeout makes poll return 0 while the process still runs.
  bool ExitCode(DWORD* exit_code) {
    if (!(access_ & PROCESS_QUERY_LIMITED_INFORMATION)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    pollfd watched = {pid_fd_, POLLIN, 0};
    if (HANDLE_EINTR(poll(&watched, 1, 0)) == 0) {
      *exit_code = STILL_ACTIVE;
      return true;
    }
    // Only the parent learns the code; a process started elsewhere reports 0 once it ended.
    siginfo_t info = {};
    *exit_code = 0;
    // WNOWAIT leaves the child unreaped, so the code can be read again and the destructor does the
    // reaping. A normal exit(3) gives 3; a child killed by signal 9 gives 128 + 9 = 137. If waitid
    // fails, the code stays 0.
    if (started_here_ && waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pid_fd_), &info,
                                WEXITED | WNOHANG | WNOWAIT) == 0) {
      *exit_code = info.si_code == CLD_EXITED ? static_cast<DWORD>(info.si_status)
                                              : static_cast<DWORD>(128 + info.si_status);
    }
    return true;
  }

  DWORD access() const { return access_; }

 private:
  const pid_t pid_;
  const int pid_fd_;
  const DWORD access_;
  // True only for children made by CreateProcessW, since waitid works only for the caller's own
  // children.
  const bool started_here_;
};

// Accepts only the pseudo handle: a real handle is refused even if it names this process. A buffer
// larger than the structure is accepted, and return_length may be null.
NTSTATUS NtQueryInformationProcess(HANDLE process,
                                   int information_class,
                                   void* information,
                                   ULONG information_length,
                                   ULONG* return_length) {
  if (process != GetCurrentProcess())
    return STATUS_INVALID_HANDLE;
  if (information_class != ProcessBasicInformation ||
      information_length < sizeof(PROCESS_BASIC_INFORMATION)) {
    return STATUS_INVALID_INFO_CLASS;
  }
  auto* basic = static_cast<PROCESS_BASIC_INFORMATION*>(information);
  *basic = PROCESS_BASIC_INFORMATION();
  basic->unique_process_id = GetCurrentProcessId();
  basic->inherited_from_unique_process_id = g_creator_process_id;
  if (return_length)
    *return_length = sizeof(PROCESS_BASIC_INFORMATION);
  return STATUS_SUCCESS;
}

bool IsArgumentBreak(char16_t c) {
  return c == u' ' || c == u'\t';
}

}  // namespace

HANDLE GetCurrentProcess() {
  return INVALID_HANDLE_VALUE;
}

DWORD GetCurrentProcessId() {
  return static_cast<DWORD>(getpid());
}

HANDLE OpenProcess(DWORD desired_access, bool inherit_handle, DWORD process_id) {
  // Refused up front, since 0 names no process that could be opened.
  if (process_id == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const int pid_fd = OpenPidFd(static_cast<pid_t>(process_id));
  if (pid_fd < 0) {
    SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An ended process that nobody reaped yet is still in the table, but has no handle to give.
  pollfd watched = {pid_fd, POLLIN, 0};
  // Readable means already ended. The descriptor has no owner until a Process takes it, so this
  // path closes it itself.
  if (HANDLE_EINTR(poll(&watched, 1, 0)) > 0) {
    IGNORE_EINTR(close(pid_fd));
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return internal::AddHandle(std::make_shared<Process>(static_cast<pid_t>(process_id), pid_fd,
                                                       desired_access, /*started_here=*/false));
}

// The result must be cast to NtQueryInformationProcessFunction before the call. Hiding affects
// later lookups only; a pointer already obtained keeps working.
void* GetNativeProcAddress(std::string_view name) {
  if (name == "NtQueryInformationProcess" && !g_native_query_hidden.load())
    return reinterpret_cast<void*>(&NtQueryInformationProcess);
  return nullptr;
}

bool CreateProcessW(std::u16string_view command_line, PROCESS_INFORMATION* information) {
  const std::vector<std::u16string> arguments = CommandLineToArgvW(command_line);
  // The parser gives at least one argument even for an empty line, so it is the empty program name
  // that catches it. A line that starts with a space also ends up here.
  if (arguments.empty() || arguments[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::vector<std::string> utf8_arguments;
  for (const std::u16string& argument : arguments)
    utf8_arguments.push_back(base::UTF16ToUTF8(argument));
  std::vector<char*> argv;
  // A separate loop, because argv points into the strings: adding to utf8_arguments could move
  // them and leave earlier pointers dangling.
  for (std::string& argument : utf8_arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  const std::string creator =
      std::string(kCreatorVariable) + "=" + std::to_string(GetCurrentProcessId());
  std::vector<char*> envp;
  for (char** variable = environ; *variable; ++variable) {
    // Drops an inherited entry of the same name, so that the child finds one creator and it is
    // this process.
    if (std::string_view(*variable).starts_with(std::string(kCreatorVariable) + "="))
      continue;
    envp.push_back(*variable);
  }
  envp.push_back(const_cast<char*>(creator.c_str()));
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The strings behind argv and envp must live until this returns. Failures of every kind are
  // reported as ERROR_FILE_NOT_FOUND, and information is left untouched.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  const int pid_fd = OpenPidFd(pid);
  if (pid_fd < 0) {
    // Without a handle the child cannot be watched; it runs on, and is reaped here.
    IGNORE_EINTR(waitpid(pid, nullptr, WNOHANG));
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  information->process = internal::AddHandle(
      std::make_shared<Process>(pid, pid_fd, PROCESS_ALL_ACCESS, /*started_here=*/true));
  information->process_id = static_cast<DWORD>(pid);
  return true;
}

bool GetExitCodeProcess(HANDLE handle, DWORD* exit_code) {
  // The pseudo handle is not in the table, so it is answered before the lookup; the caller is
  // plainly still running.
  if (handle == GetCurrentProcess()) {
    *exit_code = STILL_ACTIVE;
    return true;
  }
  std::shared_ptr<Process> process = internal::LookUpHandleAs<Process>(handle);
  return process && process->ExitCode(exit_code);
}

// Parses in two stages, as the program name follows simpler rules than the arguments after it. A
// quote that is never closed runs to the end of the line.
std::vector<std::u16string> CommandLineToArgvW(std::u16string_view line) {
  std::vector<std::u16string> arguments;
  size_t i = 0;
  // The program: up to the first break outside quotes, backslashes literal.
  {
    std::u16string program;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char16_t c = line[i];
      if (c == u'"') {
        quoted = !quoted;
        continue;
      }
      if (!quoted && IsArgumentBreak(c))
        break;
      program += c;
    }
    arguments.push_back(std::move(program));
  }
  for (;;) {
    while (i < line.size() && IsArgumentBreak(line[i]))
      ++i;
    if (i >= line.size())
      break;
    std::u16string argument;
    bool quoted = false;
    // Quotes may open and close in the middle of an argument: a"b c"d gives the single argument ab
    // cd.
    while (i < line.size() && (quoted || !IsArgumentBreak(line[i]))) {
      const char16_t c = line[i];
      if (c == u'\\') {
        size_t backslashes = 0;
        while (i < line.size() && line[i] == u'\\') {
          ++backslashes;
          ++i;
        }
        // The backslash count matters only before a quote. Three give one backslash and a literal
        // quote, which is consumed here. Two give one backslash and leave the quote for the next
        // turn of the loop, where it is handled as an ordinary quote.
        if (i < line.size() && line[i] == u'"') {
          argument.append(backslashes / 2, u'\\');
          if (backslashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument.append(backslashes, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        // A doubled quote counts only inside quotes, and quoting stays on after it: "a""b" gives
        // a"b. A bare "" opens and closes instead, giving an empty argument that is still added.
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          argument += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += c;
      ++i;
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

namespace testing {

// Fails with ERROR_INVALID_HANDLE for the pseudo handle, which has no Process object to ask.
bool GetProcessHandleAccess(HANDLE handle, DWORD* access) {
  std::shared_ptr<Process> process = internal::LookUpHandleAs<Process>(handle);
  if (!process)
    return false;
  *access = process->access();
  return true;
}

void SetNativeQueryHidden(bool hidden) {
  g_native_query_hidden.store(hidden);
}

}  // namespace testing

}  // namespace winsys
