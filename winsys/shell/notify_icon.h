// The notification area of the shell: the icons that windows add, each with its callback message,
// image, tooltip and balloon, and the rectangle the shell shows it in.
//
// Answers of the model:
// - Shell_NotifyIcon identifies an icon by its GUID when NIF_GUID is set, else by (window, id).
//   NIM_ADD fails for an icon that is already there or a window that does not exist; NIM_MODIFY,
//   NIM_DELETE and NIM_SETFOCUS fail for an icon that is not there. A record whose size is not
//   kNotifyIconDataSize fails. Texts are kept up to their terminator.
// - The shell gives the n-th icon present (from 0, in the order added) the screen rectangle
//   (kFirstIconLeft - 24 n, kIconTop) of 16 by 16 pixels; Shell_NotifyIconGetRect answers it.
// - A user's clicks, pointer moves and balloon events reach the icon's window as its callback
//   message with the icon's id in wParam and the event in lParam, posted (notify_icon_testing.h).
// - When the shell restarts, every icon is gone and each window that had one is sent the
//   registered "TaskbarCreated" message.
//
// Threading: any thread; one lock guards the area.
#ifndef WINSYS_SHELL_NOTIFY_ICON_H_
#define WINSYS_SHELL_NOTIFY_ICON_H_

#include <array>
#include <cstdint>

#include "winsys/com/hresult.h"
#include "winsys/win_types.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr DWORD NIM_ADD = 0x0;
inline constexpr DWORD NIM_MODIFY = 0x1;
inline constexpr DWORD NIM_DELETE = 0x2;
inline constexpr DWORD NIM_SETFOCUS = 0x3;

inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;
inline constexpr UINT NIF_INFO = 0x10;
inline constexpr UINT NIF_GUID = 0x20;

inline constexpr DWORD NIIF_NONE = 0x0;
inline constexpr DWORD NIIF_INFO = 0x1;
inline constexpr DWORD NIIF_WARNING = 0x2;
inline constexpr DWORD NIIF_ERROR = 0x3;
inline constexpr DWORD NIIF_USER = 0x4;
inline constexpr DWORD NIIF_NOSOUND = 0x10;
inline constexpr DWORD NIIF_LARGE_ICON = 0x20;
inline constexpr DWORD NIIF_RESPECT_QUIET_TIME = 0x80;

inline constexpr UINT NIN_BALLOONSHOW = 0x402;
inline constexpr UINT NIN_BALLOONHIDE = 0x403;
inline constexpr UINT NIN_BALLOONTIMEOUT = 0x404;
inline constexpr UINT NIN_BALLOONUSERCLICK = 0x405;

// The mouse messages an icon's callback message carries (WM_MOUSEMOVE and WM_CONTEXTMENU are
// window.h's).
inline constexpr UINT WM_APP = 0x8000;
inline constexpr UINT WM_LBUTTONDOWN = 0x201;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x203;
inline constexpr UINT WM_RBUTTONDOWN = 0x204;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x206;
inline constexpr UINT WM_MBUTTONDOWN = 0x207;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x209;

inline constexpr int32_t kFirstIconLeft = 1800;
inline constexpr int32_t kIconTop = 1050;

struct NOTIFYICONDATAW {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char16_t szTip[128] = {};
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  char16_t szInfo[256] = {};
  UINT uTimeout = 0;
  char16_t szInfoTitle[64] = {};
  DWORD dwInfoFlags = 0;
  GUID guidItem = {};
  HICON hBalloonIcon = nullptr;
};
// The size of the system's record, which cbSize must give.
inline constexpr DWORD kNotifyIconDataSize = 976;

struct NOTIFYICONIDENTIFIER {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  GUID guidItem = {};
};
inline constexpr DWORD kNotifyIconIdentifierSize = 40;

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATAW* data);
// E_FAIL for an icon that is not there.
HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect);

}  // namespace winsys

#endif  // WINSYS_SHELL_NOTIFY_ICON_H_
