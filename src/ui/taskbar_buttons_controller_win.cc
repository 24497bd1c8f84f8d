#include "src/ui/taskbar_buttons_controller_win.h"

#include <algorithm>
#include <cmath>

#include "src/ui/host_window.h"

namespace brindlex {

namespace {

// Progress is shown in thousandths.
constexpr uint64_t kProgressTotal = 1000;

winsys::DWORD ProgressStateFor(ProgressMode mode) {
  switch (mode) {
    case ProgressMode::kNone:
      return winsys::TBPF_NOPROGRESS;
    case ProgressMode::kNormal:
      return winsys::TBPF_NORMAL;
    case ProgressMode::kIndeterminate:
      return winsys::TBPF_INDETERMINATE;
    case ProgressMode::kError:
      return winsys::TBPF_ERROR;
    case ProgressMode::kPaused:
      return winsys::TBPF_PAUSED;
  }
  return winsys::TBPF_NOPROGRESS;
}

}  // namespace

TaskbarButtonsController::TaskbarButtonsController() = default;

TaskbarButtonsController::~TaskbarButtonsController() = default;

winsys::TaskbarList* TaskbarButtonsController::GetTaskbarList() {
  if (taskbar_)
    return taskbar_.get();
  std::unique_ptr<winsys::TaskbarList> taskbar;
  if (!winsys::SUCCEEDED(winsys::CreateTaskbarList(&taskbar)) ||
      !winsys::SUCCEEDED(taskbar->HrInit()))
    return nullptr;
  taskbar_ = std::move(taskbar);
  return taskbar_.get();
}

bool TaskbarButtonsController::SetThumbnailButtons(winsys::HWND hwnd,
                                                   std::vector<winsys::THUMBBUTTON> buttons) {
  if (buttons.size() > winsys::kMaxThumbnailButtons)
    return false;
  winsys::TaskbarList* taskbar = GetTaskbarList();
  if (!taskbar)
    return false;
  buttons_ = std::move(buttons);
  bool done = winsys::SUCCEEDED(buttons_added_ ? taskbar->ThumbBarUpdateButtons(hwnd, buttons_)
                                               : taskbar->ThumbBarAddButtons(hwnd, buttons_));
  buttons_added_ = buttons_added_ || done;
  return done;
}

void TaskbarButtonsController::RestoreThumbnailButtons(winsys::HWND hwnd) {
  if (!buttons_added_)
    return;
  buttons_added_ = false;
  std::vector<winsys::THUMBBUTTON> buttons = buttons_;
  SetThumbnailButtons(hwnd, std::move(buttons));
}

bool TaskbarButtonsController::SetProgress(winsys::HWND hwnd, double progress, ProgressMode mode) {
  winsys::TaskbarList* taskbar = GetTaskbarList();
  if (!taskbar)
    return false;
  if (!std::isnan(progress))
    last_progress_ = std::clamp(progress, 0.0, 1.0);
  bool done = winsys::SUCCEEDED(taskbar->SetProgressState(hwnd, ProgressStateFor(mode)));
  if (mode != ProgressMode::kNone && mode != ProgressMode::kIndeterminate) {
    auto completed = static_cast<uint64_t>(last_progress_ * kProgressTotal);
    done = winsys::SUCCEEDED(taskbar->SetProgressValue(hwnd, completed, kProgressTotal)) && done;
    // Setting the value turns the bar back to normal; the mode asked for wins.
    done = winsys::SUCCEEDED(taskbar->SetProgressState(hwnd, ProgressStateFor(mode))) && done;
  }
  return done;
}

bool TaskbarButtonsController::SetOverlayIcon(winsys::HWND hwnd,
                                              winsys::HICON icon,
                                              const std::u16string& description) {
  winsys::TaskbarList* taskbar = GetTaskbarList();
  return taskbar && winsys::SUCCEEDED(taskbar->SetOverlayIcon(hwnd, icon, description));
}

}  // namespace brindlex
