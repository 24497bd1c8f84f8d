// Runs a built executable as a child process and captures what it did: exit code, standard output
// and standard error. For black-box tests.
//
// The child gets a clean start: every BRINDLEX_* variable of the test's own environment, and
// NODE_OPTIONS, are removed before the case's variables are applied, so that a developer's shell
// cannot change what a test sees.
//
// A child of a sanitizer build that finds a fault (in itself or in a process it started, which
// writes to the same standard error) fails the running test: its report in the standard error, or
// the sanitizers' exit code (kSanitizerExitCode, which every child is given), is a fault whatever
// the test itself expected.
//
// Threading: any thread; each call blocks until the child has ended.
#ifndef TESTS_PROCESS_RUNNER_H_
#define TESTS_PROCESS_RUNNER_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlex::blackbox {

// The exit code the sanitizers end a faulty child with: no code of the runtime's own.
inline constexpr int kSanitizerExitCode = 86;

struct ProcessResult {
  // The exit code (0 to 255), or 128 + N for a child ended by signal N; -1 when it never ran.
  int exit_code = -1;
  std::string out;
  std::string err;
  // The child was killed because it did not end within its timeout.
  bool timed_out = false;
  // The processor time the child itself used (user and system), in seconds.
  double cpu_seconds = 0;
};

struct ProcessOptions {
  // Variables to set (a value) or to remove (nullopt) in the child's environment.
  std::map<std::string, std::optional<std::string>> environment;
  // The child's working directory; empty keeps the test's.
  std::string working_directory;
  // What the child reads from standard input (up to a pipe's capacity, 64 KiB); without it the
  // child reads /dev/null (never the test's own terminal, which would leave an interactive child
  // waiting).
  std::optional<std::string> standard_input;
  // How long the child may run. A main process lives until its application quits, so an app
  // that never quits would hold the test for good: past this the child's process group is
  // killed and the result says so.
  int timeout_seconds = 120;
};

// Runs `executable` with `argv` as its complete argument vector (argv[0] included, so that a test
// can choose the program name the child sees).
ProcessResult RunProcess(const std::string& executable,
                         const std::vector<std::string>& argv,
                         const ProcessOptions& options = {});

// The result in words, for failure messages.
std::string Describe(const ProcessResult& result);

// The first sanitizer report in `err` (a child's standard error), from its first line on; empty
// when there is none.
std::string FindSanitizerReport(std::string_view err);

bool Contains(std::string_view text, std::string_view part);

// Copies `executable` into a new folder `folder` (keeping its file name, which some cases
// read) and edits the copy's fuses with `fuses_tool` ("N=on", "N=0x32" …). Returns the editor's
// result; `*copy` receives the copy's path. A folder per copy because, right after a copy's
// process was reaped, the kernel may still count its file as executing and refuse to overwrite it.
ProcessResult CopyExecutableWithFuses(const std::string& executable,
                                      const std::string& fuses_tool,
                                      const std::string& folder,
                                      const std::vector<std::string>& assignments,
                                      std::string* copy);

// Starts `executable` with `argv` and answers its process id, or -1. Its output goes to
// /dev/null. The caller ends and reaps it.
int StartBackgroundProcess(const std::string& executable, const std::vector<std::string>& argv);

}  // namespace brindlex::blackbox

#endif  // TESTS_PROCESS_RUNNER_H_
