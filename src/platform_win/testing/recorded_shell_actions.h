// The shell's actions for black-box tests: instead of starting the desktop's helpers (the opener,
// the file manager), the shell records what it was asked to do, and the main script reads it.
//
// Only when the main process starts with kRecordedShellActionsSwitch:
// InstallRecordedShellActionsIfAsked() then has the shell record its actions and links
// kShellTestingModuleName, whose functions
//   takeActions()           [{kind: "open" | "show" | "beep", program, argument, verb}] since the
//                           last take, in order
//   setHelpersStart(start)  whether a helper would start (false: the shell's opening fails)
// read and steer the shell. Without the switch the module does not exist and helpers start.
//
// Threading: the main process's UI thread, which runs the main script; the shell records from
// its own thread.
#ifndef SRC_PLATFORM_WIN_TESTING_RECORDED_SHELL_ACTIONS_H_
#define SRC_PLATFORM_WIN_TESTING_RECORDED_SHELL_ACTIONS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kRecordedShellActionsSwitch =
    "recorded-shell-actions-for-testing";
inline constexpr char kShellTestingModuleName[] = "brindlex_shell_testing";

// Before the built-in modules are registered.
void InstallRecordedShellActionsIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_RECORDED_SHELL_ACTIONS_H_
