// The test faces of the desktop integration modules, each linked only when the main process
// starts with its own switch (see each header for the switch and what its module offers):
// injected_power_events.h, src/api/testing/clipboard_testing.h, injected_hot_keys.h,
// recorded_shell_actions.h, src/api/testing/theme_testing.h, injected_toasts.h,
// injected_system_settings.h.
//
// Threading: the main thread, once, before the built-in modules are registered.
#ifndef SRC_PLATFORM_WIN_TESTING_DESKTOP_TESTING_H_
#define SRC_PLATFORM_WIN_TESTING_DESKTOP_TESTING_H_

namespace brindlex::testing {

void InstallDesktopTestingIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_DESKTOP_TESTING_H_
