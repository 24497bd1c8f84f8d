// The application user model id in the main process: the name under which the Windows shell
// groups the application's windows on the taskbar. The process's id is the one the application
// set (app.setAppUserModelId); a window of the engine's own making (a picture-in-picture window)
// is given it so that it groups with the application instead of standing apart.
//
// Threading: UI thread.
#ifndef SRC_BROWSER_APPLICATION_USER_MODEL_ID_H_
#define SRC_BROWSER_APPLICATION_USER_MODEL_ID_H_

#include <string>
#include <string_view>

namespace views {
class ToolkitWindow;
}  // namespace views

namespace brindlex {

// The process's id; empty when the application set none.
std::u16string GetAppUserModelIdThunk();

// Gives the system window behind `window` the id `id`. False when `window` is null or has no
// system window.
bool NativeWindowAppUserModelIdSet(views::ToolkitWindow* window, std::u16string_view id);

}  // namespace brindlex

#endif  // SRC_BROWSER_APPLICATION_USER_MODEL_ID_H_
