// Injected system messages for script windows, for black-box tests: the main script sends a
// window the messages that the system would (a user's resize or move, a size change, the end of
// the session, a thumbnail button's click) and reads what the window left on the taskbar.
//
// Only when the main process starts with kInjectedWindowMessagesSwitch:
// InstallInjectedWindowMessagesIfAsked() then links kWindowTestingModuleName, whose functions
// each take the window's id first (an unknown id throws a TypeError):
//   injectSizing(id, edge, rect) / injectMoving(id, rect)   a drag step to `rect` (screen pixels,
//                                          {x, y, width, height}); answers the rectangle the
//                                          window left for the step
//   injectExitSizeMove(id)                 the drag ended
//   injectSize(id, kind, width, height)    kind "restored", "minimized" or "maximized"
//   injectEndSession(id, ending)           the session ends (or not)
//   injectClose(id)                        the close box was pressed
//   clickThumbnailButton(id, slot)         the button in that slot (0 to 6) was pressed
//   injectDesktopMouseMove(x, y)           the mouse moved on the desktop (screen pixels); takes
//                                          no window id
//   getTaskbarProgress(id)                 {state, completed, total}
//   getThumbnailButtons(id)                [{id, flags, tooltip, hasIcon}], hidden slots included
//   getAppDetails(id)                      the application details the shell keeps for it
//   getCaptionButtons(id)                  {area, color, symbolColor, buttons} of the caption
//                                          buttons drawn over a caption-less window (each
//                                          button {tooltip, visible, enabled, hovered,
//                                          pressed}); null without
//   injectNonClientMouse(id, kind, x, y)   the pointer ("move", "leave") or its left button
//                                          ("down", "up") at screen point (x, y) over the
//                                          window's frame
//   getDarkTitleBar(id)                    the title bar's dark-mode attribute, null unset
//   setSystemBuild(build)                  the system's build number; takes no window id
//   getContentViewPreferredSize(id)        {width, height} the content view would like; null
//                                          without one
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_WINDOW_MESSAGES_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_WINDOW_MESSAGES_H_

#include <string_view>

namespace brindlex::testing {

inline constexpr std::string_view kInjectedWindowMessagesSwitch =
    "injected-window-messages-for-testing";
inline constexpr char kWindowTestingModuleName[] = "brindlex_window_testing";
inline constexpr std::string_view kNoSuchWindowError = "No open window has this id";

// Links the module when the process's command line has the switch; does nothing otherwise.
// Before the built-in modules are registered.
void InstallInjectedWindowMessagesIfAsked();

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_WINDOW_MESSAGES_H_
