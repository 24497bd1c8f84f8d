// Page hooks for black-box tests of page windows: a test's main script makes a page's hang
// monitor impatient, so that a page that stops answering for a moment is reported without waiting
// for the engine's long default.
//
// Only when the main process starts with kPageWindowTestingSwitch:
// InstallPageWindowTestingIfAsked() then links the module kPageWindowTestingModuleName, whose
// functions
//   setHangTimeout(webContentsId, milliseconds)
// set how long that page's render thread may leave the monitor's probe unanswered (from its next
// probe on), and
//   getWindowControlsOverlay(webContentsId)
// answers the rectangle the page keeps clear for its window's caption buttons; an unknown id
// throws a TypeError. Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_API_TESTING_PAGE_WINDOW_TESTING_H_
#define SRC_API_TESTING_PAGE_WINDOW_TESTING_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kPageWindowTestingSwitch = "page-window-testing";
inline constexpr char kPageWindowTestingModuleName[] = "brindlex_page_window_testing";
inline constexpr std::string_view kSetHangTimeoutName = "setHangTimeout";
inline constexpr std::string_view kGetWindowControlsOverlayName = "getWindowControlsOverlay";
inline constexpr std::string_view kNoSuchContentsError = "No page has this id";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallPageWindowTestingIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_API_TESTING_PAGE_WINDOW_TESTING_H_
