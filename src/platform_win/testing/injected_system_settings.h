// The desktop's settings for black-box tests: the main script changes the accent colour, the
// system colours, the privacy settings of the capture devices and the animation setting, as the
// user would in the system's settings, and the system tells the application's windows.
//
// Only when the main process starts with kInjectedSystemSettingsSwitch:
// InstallInjectedSystemSettingsIfAsked() then links kSystemSettingsTestingModuleName, whose
// functions are
//   setAccentColor(argb)                 the window manager's new colour (a number 0xAARRGGBB);
//                                        its notification reaches the settings window
//   setAccentColorFails(fails)           the colour cannot be read
//   setSystemColor(index, rgb)           the system colour of that index (0xRRGGBB); the
//                                        toolkit's colour watcher hears the change
//   setMediaAccess(type, status, fails)  "microphone" or "camera": the status 0-3 the privacy
//                                        settings answer, or a query that fails
//   setClientAreaAnimation(enabled)
// Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_SYSTEM_SETTINGS_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_SYSTEM_SETTINGS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kInjectedSystemSettingsSwitch =
    "injected-system-settings-for-testing";
inline constexpr char kSystemSettingsTestingModuleName[] = "brindlex_system_settings_testing";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallInjectedSystemSettingsIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_SYSTEM_SETTINGS_H_
