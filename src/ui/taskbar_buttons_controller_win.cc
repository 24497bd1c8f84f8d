/*
 * Translates a window's buttons, progress, overlay icon and thumbnail settings into calls on the
 * shell's taskbar list. Each public setter first goes through GetTaskbarList and reports false
 * when there is none. SetThumbnailButtons fills the fixed row of slots, records the click
 * callbacks by slot id for HandleThumbnailButtonClick, and keeps a copy of the buttons that
 * ReapplyThumbnailButtons can send again. The flag buttons_added_ chooses between adding and
 * updating, so it has to be reset whenever the shell has lost the toolbar.
 */
#include "src/ui/taskbar_buttons_controller_win.h"

#include <cmath>
#include <optional>

#include "engine/base/utf_string_conversions.h"
#include "engine/ui/icon_util.h"
#include "src/ui/host_window.h"

namespace brindlex {

namespace {

// Progress is shown in hundredths.
constexpr uint64_t kProgressTotal = 100;

// SetProgress returns early for the indeterminate mode and for no mode, so the default here serves
// the remaining modes.
winsys::DWORD ProgressStateFor(ProgressMode mode) {
  switch (mode) {
    case ProgressMode::kError:
      return winsys::TBPF_ERROR;
    case ProgressMode::kPaused:
      return winsys::TBPF_PAUSED;
    default:
      return winsys::TBPF_NORMAL;
  }
}

// Starts from enabled and ORs in the flag of each name, so order and repeats do not matter and an
// empty list means a plain enabled button. One unknown name discards the whole result.
std::optional<winsys::DWORD> FlagsFromNames(const std::vector<std::string>& names) {
  winsys::DWORD flags = winsys::THBF_ENABLED;
  for (const std::string& name : names) {
    bool known = false;
    for (const ThumbnailButtonFlagName& flag : kThumbnailButtonFlagNames) {
      if (flag.name == name) {
        flags |= flag.flag;
        known = true;
      }
    }
    if (!known)
      return std::nullopt;
  }
  return flags;
}

// The icon handles a toolbar call uses, destroyed when the call is over.
class ScopedIcons {
 public:
  ScopedIcons() = default;
  ScopedIcons(const ScopedIcons&) = delete;
  ScopedIcons& operator=(const ScopedIcons&) = delete;
  ~ScopedIcons() {
    for (winsys::HICON icon : icons_)
      winsys::DestroyIcon(icon);
  }
  // Remembers the handle for the destructor and hands it out on loan: the caller must not destroy
  // it or use it after this object ends. A failed creation returns null and is not stored.
  winsys::HICON Make(const gfx::MultiScaleImage& image) {
    winsys::HICON icon = gfx::CreateIconFromBitmap(image.AsBitmap());
    if (icon)
      icons_.push_back(icon);
    return icon;
  }

 private:
  std::vector<winsys::HICON> icons_;
};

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
  // Stored only after HrInit succeeded, so a half-made list is never kept and the next call starts
  // afresh.
  taskbar_ = std::move(taskbar);
  return taskbar_.get();
}

bool TaskbarButtonsController::SetThumbnailButtons(
    winsys::HWND hwnd,
    const std::vector<ThumbnailToolbarButton>& buttons) {
  if (buttons.size() > kThumbnailButtonSlots)
    return false;
  winsys::TaskbarList* taskbar = GetTaskbarList();
  if (!taskbar)
    return false;
  // Happens before the flag names are checked, so a refusal further down leaves no callbacks,
  // while last_buttons_ still holds the earlier set.
  callbacks_.clear();
  // Lives until the function returns, which keeps the handles valid during the shell call and
  // frees them on the early return too.
  ScopedIcons icons;
  // The shell lets a window add its toolbar buttons once and later only update them, so all slots
  // are sent each time and the spare ones hidden. Two buttons get ids 40001 and 40002; a later set
  // of three can then simply show the next slot.
  std::vector<winsys::THUMBBUTTON> slots(kThumbnailButtonSlots);
  for (size_t i = 0; i < kThumbnailButtonSlots; ++i) {
    winsys::THUMBBUTTON& slot = slots[i];
    slot.iId = kFirstThumbnailButtonId + static_cast<winsys::UINT>(i);
    // The mask tells the shell which fields are filled in; icon and tooltip add their bits below
    // only when the button has them.
    slot.dwMask = winsys::THB_FLAGS;
    if (i >= buttons.size()) {
      slot.dwFlags = winsys::THBF_HIDDEN;
      continue;
    }
    const ThumbnailToolbarButton& button = buttons[i];
    std::optional<winsys::DWORD> flags = FlagsFromNames(button.flags);
    if (!flags)
      return false;
    slot.dwFlags = *flags;
    if (!button.icon.IsEmpty()) {
      slot.dwMask |= winsys::THB_ICON;
      slot.hIcon = icons.Make(button.icon);
    }
    if (!button.tooltip.empty()) {
      slot.dwMask |= winsys::THB_TOOLTIP;
      slot.szTip = base::UTF8ToUTF16(button.tooltip);
      // Cuts to one below the capacity: a tip of exactly kThumbnailTipCapacity UTF-16 units loses
      // its last unit.
      if (slot.szTip.size() >= winsys::kThumbnailTipCapacity)
        slot.szTip.resize(winsys::kThumbnailTipCapacity - 1);
    }
    callbacks_[slot.iId] = button.click;
  }
  const bool done = winsys::SUCCEEDED(buttons_added_ ? taskbar->ThumbBarUpdateButtons(hwnd, slots)
                                                     : taskbar->ThumbBarAddButtons(hwnd, slots));
  buttons_added_ = true;
  // ReapplyThumbnailButtons passes last_buttons_ itself, which then needs no copy.
  if (&buttons != &last_buttons_)
    last_buttons_ = buttons;
  return done;
}

void TaskbarButtonsController::ReapplyThumbnailButtons(winsys::HWND hwnd) {
  if (!buttons_added_)
    return;
  // Makes SetThumbnailButtons take the add path instead of the update path.
  buttons_added_ = false;
  SetThumbnailButtons(hwnd, last_buttons_);
}

bool TaskbarButtonsController::HandleThumbnailButtonClick(winsys::UINT id) {
  auto found = callbacks_.find(id);
  if (found == callbacks_.end())
    return false;
  // A copy: the click may set new buttons, which replaces the map.
  base::RepeatingClosure click = found->second;
  // A button set without a click has an empty closure here; its id still counts as handled.
  if (click)
    click.Run();
  return true;
}

bool TaskbarButtonsController::SetProgress(winsys::HWND hwnd, double progress, ProgressMode mode) {
  winsys::TaskbarList* taskbar = GetTaskbarList();
  if (!taskbar)
    return false;
  // Exactly 1.0 is not indeterminate; it goes on to show a full bar. NaN fails this comparison and
  // the one below, so the mode alone decides for it.
  if (progress > 1.0 || mode == ProgressMode::kIndeterminate)
    return winsys::SUCCEEDED(taskbar->SetProgressState(hwnd, winsys::TBPF_INDETERMINATE));
  if (progress < 0 || mode == ProgressMode::kNone)
    return winsys::SUCCEEDED(taskbar->SetProgressState(hwnd, winsys::TBPF_NOPROGRESS));
  // NaN is neither of the above and has no integer value: the bar keeps its last one.
  if (!std::isnan(progress))
    last_progress_ = progress;
  if (!winsys::SUCCEEDED(taskbar->SetProgressState(hwnd, ProgressStateFor(mode))))
    return false;
  // The cast truncates: 0.456 becomes 45 of 100. NaN after 0.5 sends 50 again, and NaN before any
  // number sends 0.
  const auto completed = static_cast<uint64_t>(last_progress_ * kProgressTotal);
  return winsys::SUCCEEDED(taskbar->SetProgressValue(hwnd, completed, kProgressTotal));
}

bool TaskbarButtonsController::SetOverlayIcon(winsys::HWND hwnd,
                                              winsys::HICON icon,
                                              const std::u16string& description) {
  winsys::TaskbarList* taskbar = GetTaskbarList();
  return taskbar && winsys::SUCCEEDED(taskbar->SetOverlayIcon(hwnd, icon, description));
}

bool TaskbarButtonsController::SetThumbnailClip(winsys::HWND hwnd, const gfx::Rect& clip) {
  winsys::TaskbarList* taskbar = GetTaskbarList();
  if (!taskbar)
    return false;
  // One zero side is enough to pass null, which restores the default whole-window thumbnail.
  if (clip.width() == 0 || clip.height() == 0)
    return winsys::SUCCEEDED(taskbar->SetThumbnailClip(hwnd, nullptr));
  // RECT holds edges, not a size: a 30 by 40 clip at (10, 20) becomes 10, 20, 40, 60.
  const winsys::RECT rect{clip.x(), clip.y(), clip.right(), clip.bottom()};
  return winsys::SUCCEEDED(taskbar->SetThumbnailClip(hwnd, &rect));
}

bool TaskbarButtonsController::SetThumbnailTooltip(winsys::HWND hwnd,
                                                   const std::u16string& tooltip) {
  winsys::TaskbarList* taskbar = GetTaskbarList();
  return taskbar && winsys::SUCCEEDED(taskbar->SetThumbnailTooltip(hwnd, tooltip));
}

}  // namespace brindlex
