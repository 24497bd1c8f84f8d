/*
 * Starts executables with posix_spawn and turns what they did into a ProcessResult. RunProcess
 * builds a filtered environment, connects pipes, feeds the input, drains both outputs up to a
 * deadline, then reaps the child and checks its output for sanitizer faults. The order matters:
 * the parent's write ends are closed before draining, and the exit status is collected after it.
 * CopyExecutableWithFuses goes through RunProcess as well, while StartBackgroundProcess leaves
 * waiting and reaping to its caller.
 */
#include "tests/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/string_util.h"
#include "gtest/gtest.h"

// POSIX leaves this declaration to the program: a null-terminated array of "NAME=value" strings.
extern char** environ;

namespace brindlex::blackbox {

namespace {

constexpr std::string_view kOwnVariablePrefix = "BRINDLEX_";
// Node's options variable, which would reach the plain script runtime.
constexpr std::string_view kNodeOptionsVariable = "NODE_OPTIONS";

// The sanitizers' option variables: each child gets the test's own options with the exit code
// that marks a fault (a later option wins) and, for undefined behaviour, the stack of the fault.
constexpr std::pair<std::string_view, std::string_view> kSanitizerOptions[] = {
    {"ASAN_OPTIONS", "exitcode=86"},
    {"UBSAN_OPTIONS", "exitcode=86:print_stacktrace=1"},
};
// The option strings spell the number out, so changing the constant alone stops the build here.
static_assert(kSanitizerExitCode == 86, "kSanitizerOptions names the exit code");

// How a sanitizer's report begins: AddressSanitizer's and LeakSanitizer's error line (a fault
// signal's too), UndefinedBehaviorSanitizer's fault line.
constexpr std::string_view kSanitizerReportMarks[] = {
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    ": runtime error: ",
};

// Joins the test's own options and ours with a colon, ours last so that they win: "detect_leaks=0"
// becomes "detect_leaks=0:exitcode=86". An unset or empty variable gives ours alone, without a
// leading colon.
std::string SanitizerOptions(std::string_view name, std::string_view ours) {
  const char* own = std::getenv(std::string(name).c_str());
  return own && *own ? std::string(own) + ":" + std::string(ours) : std::string(ours);
}

std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text = *entry;
    // For an entry without '=', find gives npos and the whole text counts as the name.
    const std::string_view name = text.substr(0, text.find('='));
    const bool sanitizer_options =
        std::any_of(std::begin(kSanitizerOptions), std::end(kSanitizerOptions),
                    [&](const auto& options) { return options.first == name; });
    // Names listed in the changes are dropped here whatever their new value, which avoids
    // duplicates and is all that a removal (nullopt) needs.
    if (base::StartsWith(name, kOwnVariablePrefix) || name == kNodeOptionsVariable ||
        sanitizer_options || changes.count(std::string(name))) {
      continue;
    }
    entries.emplace_back(text);
  }
  // Added after the filter, so a case can still set a BRINDLEX_ variable or NODE_OPTIONS on
  // purpose.
  for (const auto& [name, value] : changes) {
    if (value)
      entries.push_back(name + "=" + *value);
  }
  // A case that names a sanitizer variable itself keeps its own value or removal.
  for (const auto& [name, ours] : kSanitizerOptions) {
    if (!changes.count(std::string(name)))
      entries.push_back(std::string(name) + "=" + SanitizerOptions(name, ours));
  }
  return entries;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive the result and stay
// unchanged while it is used. The closing null is how exec-style calls find the end; an empty list
// gives just that null.
std::vector<char*> PointerVector(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes until the child closes them; reading only one at a time could deadlock when
// the child fills the other. False when `deadline` came first.
bool Drain(int out_fd,
           int err_fd,
           std::chrono::steady_clock::time_point deadline,
           std::string* out,
           std::string* err) {
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  int open_count = 2;
  while (open_count > 0) {
    // Recomputed each round, so the deadline bounds the whole drain and not each single wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Also keeps a negative timeout from poll, which would take it as waiting without limit.
    if (left.count() <= 0)
      return false;
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR)
        continue;
      return true;
    }
    for (int i = 0; i < 2; ++i) {
      // A hang-up sets revents without POLLIN, so any event leads to a read, which then reports
      // the end of the file.
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe drops out while the other is still
        // read. The caller keeps ownership and closes the real descriptor.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return true;
}

// Writes `data` to `fd`, giving up when the reader has gone.
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    // A write may take only part of the data; the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(written));
  }
}

// Follows the shell's convention for signals: a child killed by SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

// A fault the sanitizers found in the child, or in a process it started, fails the test.
void FailOnSanitizerFault(const std::string& executable, const ProcessResult& result) {
  // The report is looked for first because it says more; the exit code alone still catches a fault
  // whose report is not in the captured text.
  const std::string report = FindSanitizerReport(result.err);
  if (!report.empty()) {
    ADD_FAILURE() << executable << " (or a process it started) reported a sanitizer fault:\n"
                  << report;
  } else if (result.exit_code == kSanitizerExitCode) {
    ADD_FAILURE() << executable << " ended with the sanitizers' exit code: " << Describe(result);
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& executable,
                         const std::vector<std::string>& argv,
                         const ProcessOptions& options) {
  ProcessResult result;
  int out_pipe[2];
  int err_pipe[2];
  int in_pipe[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the child. The copies that dup2 makes on
  // descriptors 0 to 2 lose the flag and survive.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0)
    return result;
  if (::pipe2(err_pipe, O_CLOEXEC) != 0 ||
      (options.standard_input && ::pipe2(in_pipe, O_CLOEXEC) != 0)) {
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      ::close(fd);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A group of its own, so that a child that outlives its timeout goes with every process it
  // started (renderers, utilities), which hold its pipes open too.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's own pid, which is what lets the timeout kill
  // address -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  if (options.standard_input)
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  if (!options.working_directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());

  // Local copies, because posix_spawn takes pointers to non-const char; they live until the
  // function returns.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = ChildEnvironment(options.environment);
  std::vector<char*> argument_pointers = PointerVector(arguments);
  std::vector<char*> environment_pointers = PointerVector(environment);
  pid_t pid = -1;
  // Taken before the spawn, so starting the child and writing its input count against the timeout.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  const int spawn_error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes,
                                        argument_pointers.data(), environment_pointers.data());
  // With the spawn done, the parent gives up its write ends too; while it held one, Drain would
  // never see the end of that pipe.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (options.standard_input) {
    // A child that ends without reading its input must not take the test down with SIGPIPE.
    static const bool sigpipe_ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    static_cast<void>(sigpipe_ignored);
    ::close(in_pipe[0]);
    // Written before the output is read: inputs stay small enough to fit the pipe.
    if (spawn_error == 0)
      WriteAll(in_pipe[1], *options.standard_input);
    ::close(in_pipe[1]);
  }
  // Output read before the deadline stays in the result. The negative pid signals the whole group.
  if (spawn_error == 0 && !Drain(out_pipe[0], err_pipe[0], deadline, &result.out, &result.err)) {
    ::kill(-pid, SIGKILL);
    result.timed_out = true;
  }
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  if (spawn_error != 0) {
    // posix_spawn returns its error number, so the message comes from that value and not from
    // errno. The exit code stays -1.
    result.err = "cannot start " + executable + ": " + std::strerror(spawn_error);
    return result;
  }
  int status = 0;
  struct rusage usage = {};
  // Reaps the child and fetches its resource usage in one call, again after an interrupting
  // signal.
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.exit_code = ExitCodeOf(status);
  // User and system time are added, microseconds scaled to seconds: 1 s and 500000 us make 1.5.
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (result.timed_out) {
    result.err +=
        "\n[killed: still running after " + std::to_string(options.timeout_seconds) + " s]\n";
  }
  FailOnSanitizerFault(executable, result);
  return result;
}

// Unlike RunProcess, this passes the test's environment on unfiltered, leaves standard input
// inherited and keeps the child in the test's process group.
int StartBackgroundProcess(const std::string& executable, const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = argv;
  std::vector<char*> argument_pointers = PointerVector(arguments);
  pid_t pid = -1;
  const int spawn_error =
      ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argument_pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawn_error == 0 ? pid : -1;
}

std::string Describe(const ProcessResult& result) {
  return "exit code " + std::to_string(result.exit_code) + "\n--- stdout:\n" + result.out +
         "--- stderr:\n" + result.err;
}

std::string FindSanitizerReport(std::string_view err) {
  // npos is the largest size_t, so a mark that is not found never wins the minimum.
  size_t first = std::string_view::npos;
  for (std::string_view mark : kSanitizerReportMarks)
    first = std::min(first, err.find(mark));
  if (first == std::string_view::npos)
    return std::string();
  // Backs up to the start of the line, so what precedes the mark is kept: in "a\n==7==ERROR:
  // AddressSanitizer" the mark is at 7 and the report starts at 2.
  const size_t line_start = err.rfind('\n', first);
  return std::string(err.substr(line_start == std::string_view::npos ? 0 : line_start + 1));
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

ProcessResult CopyExecutableWithFuses(const std::string& executable,
                                      const std::string& fuses_tool,
                                      const std::string& folder,
                                      const std::vector<std::string>& assignments,
                                      std::string* copy) {
  const base::FilePath source(executable);
  const base::FilePath target = base::FilePath(folder).Append(source.BaseName());
  *copy = target.value();
  ProcessResult failed;
  // The steps stop at the first failure. Mode 0700 lets the owner both edit the copy and run it.
  if (!base::CreateDirectory(base::FilePath(folder)) || !base::CopyFile(source, target) ||
      !base::SetPosixFilePermissions(target, 0700)) {
    failed.err = "could not copy " + executable + " to " + target.value();
    return failed;
  }
  // The first entry is only the program name the tool sees; each assignment then becomes its own
  // --fuse pair.
  std::vector<std::string> argv = {"brindlex-fuses", "write", target.value()};
  for (const std::string& assignment : assignments) {
    argv.push_back("--fuse");
    argv.push_back(assignment);
  }
  return RunProcess(fuses_tool, argv);
}

}  // namespace brindlex::blackbox
