// The shell's taskbar list: the taskbar tab of each window, its progress, overlay icon,
// thumbnail toolbar, clip and tooltip.
//
//   std::unique_ptr<winsys::TaskbarList> taskbar;
//   if (SUCCEEDED(winsys::CreateTaskbarList(&taskbar)) && SUCCEEDED(taskbar->HrInit()))
//     taskbar->DeleteTab(hwnd);
//
// Every top-level window without WS_EX_TOOLWINDOW has a tab until DeleteTab; the state belongs to
// the shell, so it is shared by every TaskbarList object. Calls before HrInit, and calls on
// handles that name no window, answer E_FAIL. Tests can make the shell unavailable
// (CreateTaskbarList then answers REGDB_E_CLASSNOTREG) and read the state back
// (winsys/testing/window_test_api.h).
//
// Threading: any thread.
#ifndef WINSYS_WINDOW_TASKBAR_LIST_H_
#define WINSYS_WINDOW_TASKBAR_LIST_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "winsys/window/window.h"

namespace winsys {

// SetProgressState flags.
inline constexpr DWORD TBPF_NOPROGRESS = 0x0;
inline constexpr DWORD TBPF_INDETERMINATE = 0x1;
inline constexpr DWORD TBPF_NORMAL = 0x2;
inline constexpr DWORD TBPF_ERROR = 0x4;
inline constexpr DWORD TBPF_PAUSED = 0x8;

// The most buttons a thumbnail toolbar takes.
inline constexpr size_t kMaxThumbnailButtons = 7;

// Which THUMBBUTTON fields are given.
inline constexpr DWORD THB_ICON = 0x2;
inline constexpr DWORD THB_TOOLTIP = 0x4;
inline constexpr DWORD THB_FLAGS = 0x8;

// A thumbnail button's flags.
inline constexpr DWORD THBF_ENABLED = 0x0;
inline constexpr DWORD THBF_DISABLED = 0x1;
inline constexpr DWORD THBF_DISMISSONCLICK = 0x2;
inline constexpr DWORD THBF_NOBACKGROUND = 0x4;
inline constexpr DWORD THBF_HIDDEN = 0x8;
inline constexpr DWORD THBF_NONINTERACTIVE = 0x10;

// The notification code of WM_COMMAND (its high word) for a thumbnail button's click; the low
// word is the button's id.
inline constexpr UINT THBN_CLICKED = 0x1800;

// The characters szTip holds, its terminating NUL included.
inline constexpr size_t kThumbnailTipCapacity = 260;

struct THUMBBUTTON {
  DWORD dwMask = 0;
  UINT iId = 0;
  HICON hIcon = nullptr;
  std::u16string szTip;
  DWORD dwFlags = 0;
};

class TaskbarList {
 public:
  TaskbarList() = default;
  TaskbarList(const TaskbarList&) = delete;
  TaskbarList& operator=(const TaskbarList&) = delete;
  ~TaskbarList() = default;

  HRESULT HrInit();
  HRESULT AddTab(HWND hwnd);
  HRESULT DeleteTab(HWND hwnd);
  HRESULT SetProgressValue(HWND hwnd, uint64_t completed, uint64_t total);
  HRESULT SetProgressState(HWND hwnd, DWORD flags);
  // Null icon clears the overlay.
  HRESULT SetOverlayIcon(HWND hwnd, HICON icon, std::u16string_view description);
  // More than kMaxThumbnailButtons buttons answer E_INVALIDARG.
  HRESULT ThumbBarAddButtons(HWND hwnd, const std::vector<THUMBBUTTON>& buttons);
  HRESULT ThumbBarUpdateButtons(HWND hwnd, const std::vector<THUMBBUTTON>& buttons);
  // Null clears the clip.
  HRESULT SetThumbnailClip(HWND hwnd, const RECT* clip);
  HRESULT SetThumbnailTooltip(HWND hwnd, std::u16string_view tip);

 private:
  bool initialised_ = false;
};

// The shell's CoCreateInstance of the taskbar list.
HRESULT CreateTaskbarList(std::unique_ptr<TaskbarList>* list);

}  // namespace winsys

#endif  // WINSYS_WINDOW_TASKBAR_LIST_H_
