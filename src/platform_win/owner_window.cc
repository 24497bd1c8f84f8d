#include "src/platform_win/owner_window.h"

namespace brindlex {

winsys::HWND OwnerWindowHandle(HostWindow* window) {
  return nullptr;
}

}  // namespace brindlex
