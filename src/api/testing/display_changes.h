// Display changes for black-box tests: a test's main script replaces the screen's displays, as
// the system does when a monitor's resolution or scale changes, and everything that observes the
// screen (pages' media queries among them) hears it.
//
// Only when the main process starts with kDisplayChangesSwitch: InstallDisplayChangesIfAsked()
// then links the module kDisplayTestingModuleName, whose functions
//   setSingleDisplay(width, height, scaleFactor)   one display of that size (DIPs) at that scale
//   setDisplays([{id, bounds, workArea, scaleFactor, rotation}, ...])   these displays, the first
//                                                  the primary one (rotation in degrees)
//   setCursorScreenPoint(x, y)                     the cursor's position (DIPs)
// change the screen as the system would. Without the switch the module does not exist.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_API_TESTING_DISPLAY_CHANGES_H_
#define SRC_API_TESTING_DISPLAY_CHANGES_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kDisplayChangesSwitch = "display-changes-for-testing";
inline constexpr char kDisplayTestingModuleName[] = "brindlex_display_testing";
inline constexpr std::string_view kSetSingleDisplayName = "setSingleDisplay";
inline constexpr std::string_view kSetDisplaysName = "setDisplays";
inline constexpr std::string_view kSetCursorScreenPointName = "setCursorScreenPoint";
inline constexpr std::string_view kBadDisplayError =
    "A display needs an id, bounds, a work area, a positive scale factor and a rotation";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallDisplayChangesIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_API_TESTING_DISPLAY_CHANGES_H_
