// The system's hot keys for black-box tests: the main script presses a key combination as the
// user would, and claims or lets go of combinations as another program would.
//
// Only when the main process starts with kInjectedHotKeysSwitch: InstallInjectedHotKeysIfAsked()
// then links kHotKeyTestingModuleName, whose functions take accelerator texts
// ("CommandOrControl+Shift+K"; one that names no shortcut throws a TypeError):
//   press(accelerator)                 the user presses it: true when a window of the application
//                                      holds it (its press then arrives on a later task)
//   claimForAnotherProgram(accelerator) another program takes it; false when it is taken
//   releaseFromAnotherProgram(accelerator)
//   registeredCount()                  how many hot keys the application's windows hold
// Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_HOT_KEYS_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_HOT_KEYS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kInjectedHotKeysSwitch = "injected-hot-keys-for-testing";
inline constexpr char kHotKeyTestingModuleName[] = "brindlex_hot_key_testing";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallInjectedHotKeysIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_HOT_KEYS_H_
