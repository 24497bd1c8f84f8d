// The user and the shell of the notification area, for black-box tests: the main script reads
// the icons the shell shows, acts on one as a user's mouse would (clicks, pointer moves, the
// balloon's events), moves the cursor and restarts the shell.
//
// Functions added to the window testing module (injected_window_messages.h) by
// AddInjectedTrayFunctions():
//   getTrayIcons()              [{id, toolTip, hasImage, balloonTitle, balloonText, balloonFlags,
//                               focused, bounds}] in the order the icons were added
//   sendTrayEvent(id, event)    the shell's event for the icon of that id: "left-down",
//                               "left-double", "right-down", "right-double", "middle-down",
//                               "middle-double", "context-menu", "mouse-move", "balloon-show",
//                               "balloon-hide", "balloon-timeout", "balloon-click"; false for an
//                               unknown icon or event. The event arrives on a later task.
//   setCursorPosition(x, y)     where the pointer is (screen pixels)
//   restartShell()              the shell restarts: icons are gone until the application adds
//                               them again on a later task
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_TRAY_EVENTS_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_TRAY_EVENTS_H_

#include <v8.h>

namespace brindlex::testing {

void AddInjectedTrayFunctions(v8::Isolate* isolate, v8::Local<v8::Object> exports);

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_TRAY_EVENTS_H_
