// What the system prefers for its colours, for black-box tests: the main script darkens the
// system or asks for contrast or less transparency, as the user would in the system's settings,
// and the themes' observers hear it.
//
// Only when the main process starts with kThemeTestingSwitch: InstallThemeTestingIfAsked() then
// links kThemeTestingModuleName, whose functions
//   setSystemDark(dark)                       the system's dark or light choice
//   setContrastPreference(contrast, inverted) more contrast, light on dark when inverted
//   setReducedTransparency(reduced)
// change the system as its settings would. Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_API_TESTING_THEME_TESTING_H_
#define SRC_API_TESTING_THEME_TESTING_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kThemeTestingSwitch = "system-theme-for-testing";
inline constexpr char kThemeTestingModuleName[] = "brindlex_theme_testing";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallThemeTestingIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_API_TESTING_THEME_TESTING_H_
