// The system window that owns a dialog shown for a native window.
//
// Threading: main thread (the window belongs to it).
#ifndef SRC_PLATFORM_WIN_OWNER_WINDOW_H_
#define SRC_PLATFORM_WIN_OWNER_WINDOW_H_

#include "winsys/window/window.h"

namespace brindlex {

class HostWindow;

// Null (an unowned dialog) for no window.
// TODO: the native window's system window (its GetWindowHandle) once the native window is built
// here; until then every dialog is unowned.
winsys::HWND OwnerWindowHandle(HostWindow* window);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_OWNER_WINDOW_H_
