/*
 * Asks the system whether the window's handle still names a window before handing it out as an
 * owner.
 */
#include "src/platform_win/owner_window.h"

#include "src/ui/host_window.h"

namespace brindlex {

winsys::HWND OwnerWindowHandle(HostWindow* window) {
  if (!window)
    return nullptr;
  winsys::HWND hwnd = window->GetWindowHandle();
  return winsys::IsWindow(hwnd) ? hwnd : nullptr;
}

}  // namespace brindlex
