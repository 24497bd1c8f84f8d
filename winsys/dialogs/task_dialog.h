// Task dialogs: the system's message boxes with a main instruction, content, common and custom
// buttons (optionally as command links), a verification checkbox and an icon.
//
// TaskDialogIndirect runs the dialog's modal loop on the calling thread. The dialog has a window
// of its own (a window of the window model, class kTaskDialogWindowClass, owned by the
// configuration's parent); right after the window exists the configuration's callback hears
// TDN_CREATED with it. The dialog ends when its user presses a button, or when it is dismissed:
// WM_CLOSE to its window (from any thread; it ends the loop) or Escape, Alt+F4 or the close box,
// which only a dialog with TDF_ALLOW_DIALOG_CANCELLATION or a common Cancel button allows; a
// dismissed dialog reports IDCANCEL. The window is destroyed before the call returns.
//
// There is no user on this platform: the answerer a test installed (winsys/testing/
// dialog_testing.h) decides, on the dialog's thread, after TDN_CREATED: press a button id, dismiss
// the dialog, or leave it open until WM_CLOSE arrives; and the checkbox's final state. Without an
// answerer every dialog is dismissed at once.
//
// Answers: S_OK with the pressed id and the checkbox state (either out pointer may be null);
// E_INVALIDARG for a null configuration or one whose size is not kTaskDialogConfigSize; E_FAIL
// when the window cannot be made, or while the test hook makes dialogs fail. The radio-button out
// pointer is not modelled (always 0).
//
// Threading: any thread; the callback and the answerer run on the calling thread.
#ifndef WINSYS_DIALOGS_TASK_DIALOG_H_
#define WINSYS_DIALOGS_TASK_DIALOG_H_

#include <cstdint>

#include "winsys/com/hresult.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr std::u16string_view kTaskDialogWindowClass = u"#32770";
inline constexpr UINT kTaskDialogConfigSize = 160;

// Flags.
inline constexpr DWORD TDF_ENABLE_HYPERLINKS = 0x1;
inline constexpr DWORD TDF_USE_HICON_MAIN = 0x2;
inline constexpr DWORD TDF_ALLOW_DIALOG_CANCELLATION = 0x8;
inline constexpr DWORD TDF_USE_COMMAND_LINKS = 0x10;
inline constexpr DWORD TDF_VERIFICATION_FLAG_CHECKED = 0x100;
inline constexpr DWORD TDF_SIZE_TO_CONTENT = 0x1000000;

// Common buttons and the ids they report.
inline constexpr DWORD TDCBF_OK_BUTTON = 0x1;
inline constexpr DWORD TDCBF_YES_BUTTON = 0x2;
inline constexpr DWORD TDCBF_NO_BUTTON = 0x4;
inline constexpr DWORD TDCBF_CANCEL_BUTTON = 0x8;
inline constexpr DWORD TDCBF_RETRY_BUTTON = 0x10;
inline constexpr DWORD TDCBF_CLOSE_BUTTON = 0x20;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;

// The system's icons, as resource ids in place of an icon handle.
inline constexpr uint16_t TD_WARNING_ICON = 0xFFFF;
inline constexpr uint16_t TD_ERROR_ICON = 0xFFFE;
inline constexpr uint16_t TD_INFORMATION_ICON = 0xFFFD;

// Notifications.
inline constexpr UINT TDN_CREATED = 0;
inline constexpr UINT TDN_BUTTON_CLICKED = 2;
inline constexpr UINT TDN_DESTROYED = 5;

struct TASKDIALOG_BUTTON {
  int button_id = 0;
  const char16_t* button_text = nullptr;
};

using PFTASKDIALOGCALLBACK =
    HRESULT (*)(HWND hwnd, UINT notification, WPARAM wparam, LPARAM lparam, LONG_PTR data);

struct TASKDIALOGCONFIG {
  UINT size = 0;
  HWND parent = nullptr;
  void* instance = nullptr;
  DWORD flags = 0;
  DWORD common_buttons = 0;
  const char16_t* window_title = nullptr;
  // With TDF_USE_HICON_MAIN the icon handle, else a system icon id (0: none).
  HICON main_icon = nullptr;
  uint16_t main_icon_id = 0;
  const char16_t* main_instruction = nullptr;
  const char16_t* content = nullptr;
  UINT button_count = 0;
  const TASKDIALOG_BUTTON* buttons = nullptr;
  // 0: the first button.
  int default_button = 0;
  const char16_t* verification_text = nullptr;
  PFTASKDIALOGCALLBACK callback = nullptr;
  LONG_PTR callback_data = 0;
};

HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config,
                           int* button,
                           int* radio_button,
                           bool* verification_checked);

}  // namespace winsys

#endif  // WINSYS_DIALOGS_TASK_DIALOG_H_
