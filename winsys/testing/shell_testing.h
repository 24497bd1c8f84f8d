// Test hooks of the shell (winsys/shell): record what the shell was asked to do instead of
// starting the desktop's helpers.
//
// Threading: any thread; the recorder runs on the thread that asked the shell.
#ifndef WINSYS_TESTING_SHELL_TESTING_H_
#define WINSYS_TESTING_SHELL_TESTING_H_

#include <functional>
#include <string>

namespace winsys::testing {

struct ShellAction {
  enum class Kind { kOpen, kShowInFolder, kBeep };
  Kind kind = Kind::kOpen;
  // The program that would have been started and its one argument.
  std::string program;
  std::string argument;
  std::u16string verb;
  std::u16string directory;
  uint64_t mask = 0;
};

// While set, every action goes to `recorder` instead of a helper; its answer is whether the helper
// started. Null: helpers are started again.
void SetShellActionRecorder(std::function<bool(const ShellAction&)> recorder);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_SHELL_TESTING_H_
