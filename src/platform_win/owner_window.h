// The system window that owns a dialog shown for a native window.
//
// Threading: main thread (the window belongs to it).
#ifndef SRC_PLATFORM_WIN_OWNER_WINDOW_H_
#define SRC_PLATFORM_WIN_OWNER_WINDOW_H_

#include "winsys/window/window.h"

namespace brindlex {

class HostWindow;

// The system window of `window`; null (an unowned dialog) for no window, or one whose system
// window is already gone.
winsys::HWND OwnerWindowHandle(HostWindow* window);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_OWNER_WINDOW_H_
