// TaskbarButtonsController: one window's state on the taskbar: its thumbnail toolbar buttons with
// their click callbacks, progress and overlay icon, through the shell's taskbar list (made on
// first use, and tried again after a failed creation).
//
// The thumbnail toolbar always has kThumbnailButtonSlots slots; slot i carries the id
// kFirstThumbnailButtonId + i, and slots past the buttons given are hidden. A button's flags are
// the names in kThumbnailButtonFlagNames; any other name refuses the whole toolbar.
//
// Ownership: embedded in its window. Threading: UI thread; clicks arrive on it as the window's
// messages.
#ifndef SRC_UI_TASKBAR_BUTTONS_CONTROLLER_WIN_H_
#define SRC_UI_TASKBAR_BUTTONS_CONTROLLER_WIN_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"
#include "winsys/window/taskbar_list.h"
#include "winsys/window/window.h"

namespace brindlex {

enum class ProgressMode;

// One button of a thumbnail toolbar, as the window object hands it over.
struct ThumbnailToolbarButton {
  std::string tooltip;
  gfx::MultiScaleImage icon;
  std::vector<std::string> flags;
  base::RepeatingClosure click;
};

inline constexpr size_t kThumbnailButtonSlots = winsys::kMaxThumbnailButtons;
inline constexpr winsys::UINT kFirstThumbnailButtonId = 40001;

struct ThumbnailButtonFlagName {
  std::string_view name;
  winsys::DWORD flag;
};
inline constexpr ThumbnailButtonFlagName kThumbnailButtonFlagNames[] = {
    {"disabled", winsys::THBF_DISABLED},
    {"dismissonclick", winsys::THBF_DISMISSONCLICK},
    {"nobackground", winsys::THBF_NOBACKGROUND},
    {"hidden", winsys::THBF_HIDDEN},
    {"noninteractive", winsys::THBF_NONINTERACTIVE},
};

class TaskbarButtonsController {
 public:
  TaskbarButtonsController();
  TaskbarButtonsController(const TaskbarButtonsController&) = delete;
  TaskbarButtonsController& operator=(const TaskbarButtonsController&) = delete;
  // Releases the taskbar list, the stored buttons and their callbacks.
  ~TaskbarButtonsController();

  // Puts `buttons` on the window's thumbnail toolbar (added the first time, updated afterwards)
  // and keeps their clicks. False, with nothing changed, for more than kThumbnailButtonSlots
  // buttons; false, with the earlier clicks forgotten, for a flag name that is none of
  // kThumbnailButtonFlagNames, or when the shell refuses.
  bool SetThumbnailButtons(winsys::HWND hwnd, const std::vector<ThumbnailToolbarButton>& buttons);
  // When the buttons were added before, adds the last ones again (after the taskbar was re-made
  // or the window's tab came back).
  void ReapplyThumbnailButtons(winsys::HWND hwnd);
  // Runs the click of the button with `id`; false when no button has it.
  bool HandleThumbnailButtonClick(winsys::UINT id);
  // Above 1 (or in the indeterminate mode) the bar is indeterminate; below 0 (or in no mode) it is
  // removed; else it shows the mode's colour at progress × 100 of 100. NaN shows the last value.
  bool SetProgress(winsys::HWND hwnd, double progress, ProgressMode mode);
  bool SetOverlayIcon(winsys::HWND hwnd, winsys::HICON icon, const std::u16string& description);
  // A clip without width or height clears it.
  bool SetThumbnailClip(winsys::HWND hwnd, const gfx::Rect& clip);
  bool SetThumbnailTooltip(winsys::HWND hwnd, const std::u16string& tooltip);

  bool buttons_added() const { return buttons_added_; }
  void clear_buttons_added() { buttons_added_ = false; }

 private:
  // The shell's taskbar list, made and initialised on first use; null when unavailable.
  winsys::TaskbarList* GetTaskbarList();

  std::map<winsys::UINT, base::RepeatingClosure> callbacks_;
  std::vector<ThumbnailToolbarButton> last_buttons_;
  std::unique_ptr<winsys::TaskbarList> taskbar_;
  bool buttons_added_ = false;
  double last_progress_ = 0;
};

}  // namespace brindlex

#endif  // SRC_UI_TASKBAR_BUTTONS_CONTROLLER_WIN_H_
