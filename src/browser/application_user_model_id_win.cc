// The shell's side of the application user model id.
#include "src/browser/application_user_model_id.h"

#include "engine/ui/toolkit_window.h"
#include "winsys/shell/app_user_model_id.h"
#include "winsys/window/window.h"

namespace brindlex {

std::u16string GetAppUserModelIdThunk() {
  std::u16string id;
  // A failed query is turned into a fresh empty string, so nothing the call may have left in `id`
  // reaches the caller.
  if (!winsys::GetCurrentProcessExplicitAppUserModelID(&id))
    return std::u16string();
  return id;
}

bool NativeWindowAppUserModelIdSet(views::ToolkitWindow* window, std::u16string_view id) {
  // A null handle stands for both refusals, so one test keeps the shell call from running.
  winsys::HWND hwnd = window ? window->GetHostHandle() : nullptr;
  return hwnd && winsys::SetWindowAppUserModelID(hwnd, id);
}

}  // namespace brindlex
