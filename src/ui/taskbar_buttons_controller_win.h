// TaskbarButtonsController: one window's state on the taskbar: its thumbnail toolbar buttons,
// progress and overlay icon, through the shell's taskbar list (made on first use).
//
// Ownership: embedded in its window. Threading: UI thread.
#ifndef SRC_UI_TASKBAR_BUTTONS_CONTROLLER_WIN_H_
#define SRC_UI_TASKBAR_BUTTONS_CONTROLLER_WIN_H_

#include <memory>
#include <string>
#include <vector>

#include "winsys/window/taskbar_list.h"
#include "winsys/window/window.h"

namespace brindlex {

enum class ProgressMode;

class TaskbarButtonsController {
 public:
  TaskbarButtonsController();
  TaskbarButtonsController(const TaskbarButtonsController&) = delete;
  TaskbarButtonsController& operator=(const TaskbarButtonsController&) = delete;
  // Releases the taskbar list and the stored buttons.
  ~TaskbarButtonsController();

  // Stores `buttons` and puts them on the window's thumbnail toolbar; false, and nothing
  // changed, for more than winsys::kMaxThumbnailButtons.
  bool SetThumbnailButtons(winsys::HWND hwnd, std::vector<winsys::THUMBBUTTON> buttons);
  // When the buttons were added before, puts them on the toolbar again (after the taskbar was
  // re-created or the window shown again).
  void RestoreThumbnailButtons(winsys::HWND hwnd);
  // `progress` in 0..1; NaN keeps the last value shown.
  bool SetProgress(winsys::HWND hwnd, double progress, ProgressMode mode);
  bool SetOverlayIcon(winsys::HWND hwnd, winsys::HICON icon, const std::u16string& description);

  bool buttons_added() const { return buttons_added_; }
  void clear_buttons_added() { buttons_added_ = false; }

 private:
  // The shell's taskbar list, made and initialised on first use; null when unavailable.
  winsys::TaskbarList* GetTaskbarList();

  std::unique_ptr<winsys::TaskbarList> taskbar_;
  std::vector<winsys::THUMBBUTTON> buttons_;
  bool buttons_added_ = false;
  double last_progress_ = 0;
};

}  // namespace brindlex

#endif  // SRC_UI_TASKBAR_BUTTONS_CONTROLLER_WIN_H_
