// The user and the system of toast notifications, for black-box tests: the main script reads the
// toasts the system shows and acts on them from a thread of the system, as the shell would.
//
// Only when the main process starts with kInjectedToastsSwitch: InstallInjectedToastsIfAsked()
// then links kToastTestingModuleName, whose functions are
//   getToasts()              [{id, applicationId, group, tag, xml, state, inHistory}] in the
//                            order shown; state is "shown", "hidden", "dismissed", "activated"
//                            or "failed"
//   click(id)                the user clicks the toast
//   reply(id, text)          the user sends `text` from the toast's reply box
//   chooseAction(id, index)  the user presses the toast's action button at `index`
//   dismiss(id, timedOut?)   the user dismisses it (or, with true, it times out)
//   fail(id, code)           the system fails the toast with the result code
//   setPlatformUnavailable(unavailable)  the system has no toasts (while true)
// Each action answers false for a toast that is not on the screen; what the application hears
// arrives on a later task. Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_TOASTS_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_TOASTS_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kInjectedToastsSwitch = "injected-toasts-for-testing";
inline constexpr char kToastTestingModuleName[] = "brindlex_toast_testing";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallInjectedToastsIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_TOASTS_H_
