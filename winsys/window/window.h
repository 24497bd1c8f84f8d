// The window manager's model: top-level and child windows by handle, with the state the system
// keeps for each (style words, owner, placement, rectangles, enabled and visible state, icons,
// layered and display-affinity attributes, the system menu, flashing) and the z-order of
// top-level windows.
//
//   winsys::HWND hwnd = winsys::CreateWindowEx(0, u"ToolkitWidget", u"", WS_OVERLAPPEDWINDOW,
//                                              0, 0, 800, 600, nullptr, &WindowProc, this);
//   winsys::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
//   winsys::DestroyWindow(hwnd);
//
// What the model answers, where the real system would do more:
// - Messages the model sends itself, as the system does, after the change and outside its lock:
//   WM_SIZE (with the SIZE_* kind of the window's state and the client size) when SetWindowPos,
//   ShowWindow or SetWindowPlacement change the window's size or its minimized or maximized
//   state, WM_MOVE when they move it, and WM_DESTROY then WM_NCDESTROY from DestroyWindow.
//   Activation sends nothing. Every other message reaches a window procedure through
//   SendMessage, and tests inject the system's own (a user resize, a context-menu click, log-off)
//   through winsys/testing/window_test_api.h.
// - The non-client frame is fixed: a window with WS_THICKFRAME has a border of
//   kSizingBorderThickness pixels on every side, one with WS_CAPTION but no thick frame a border
//   of kFixedBorderThickness; WS_CAPTION adds a caption of kCaptionHeight pixels on top.
//   GetClientRect and AdjustWindowRectEx agree with it.
// - Rectangles are physical pixels; the model knows no monitors (the toolkit's screen does).
// - Icons and brushes are handles to small records (a size, a colour); nothing is drawn, and
//   InvalidateRect only counts.
//
// Handles are never reused within a process, so a stale handle never names a new window.
//
// Threading: any thread. Every call is serialised; window procedures run on the calling thread,
// outside the model's lock, so a procedure may call back into the model.
#ifndef WINSYS_WINDOW_WINDOW_H_
#define WINSYS_WINDOW_WINDOW_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/win_types.h"

namespace winsys {

struct HWND__;
using HWND = HWND__*;
struct HICON__;
using HICON = HICON__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const RECT&) const = default;
};

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const POINT&) const = default;
};

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended styles.
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Indexes of GetWindowLongPtr / SetWindowLongPtr and of the class words.
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_USERDATA = -21;
inline constexpr int GCLP_HBRBACKGROUND = -10;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// As the owner of CreateWindowEx: a message-only window, which only receives messages.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(-3);

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// GetWindow relations.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_SIZING = 0x0214;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_APPCOMMAND = 0x0319;
// RegisterWindowMessage hands out identifiers from here on.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;

// WM_SIZE kinds.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
// WM_SIZING edges.
inline constexpr WPARAM WMSZ_LEFT = 1;
inline constexpr WPARAM WMSZ_RIGHT = 2;
inline constexpr WPARAM WMSZ_TOP = 3;
inline constexpr WPARAM WMSZ_TOPLEFT = 4;
inline constexpr WPARAM WMSZ_TOPRIGHT = 5;
inline constexpr WPARAM WMSZ_BOTTOM = 6;
inline constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
inline constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;
// WM_SETICON kinds.
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

inline constexpr uint16_t LOWORD(uintptr_t value) {
  return static_cast<uint16_t>(value & 0xFFFF);
}
inline constexpr uint16_t HIWORD(uintptr_t value) {
  return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}
// The signed coordinates packed into a message's second parameter.
inline constexpr int GET_X_LPARAM(LPARAM lparam) {
  return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
}
inline constexpr int GET_Y_LPARAM(LPARAM lparam) {
  return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
}
inline constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) |
                             static_cast<uint16_t>(low));
}
// The command of a WM_APPCOMMAND's second parameter.
inline constexpr int GET_APPCOMMAND_LPARAM(LPARAM lparam) {
  return static_cast<int>(HIWORD(static_cast<uintptr_t>(lparam)) & 0x0FFF);
}

// System-menu commands and menu-item state.
inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT kMenuItemNotFound = 0xFFFFFFFF;

// Flashing.
inline constexpr DWORD FLASHW_STOP = 0;
inline constexpr DWORD FLASHW_CAPTION = 1;
inline constexpr DWORD FLASHW_TRAY = 2;
inline constexpr DWORD FLASHW_ALL = 3;
struct FLASHWINFO {
  UINT cbSize = sizeof(FLASHWINFO);
  HWND hwnd = nullptr;
  DWORD dwFlags = 0;
  UINT uCount = 0;
  DWORD dwTimeout = 0;
};

// Display affinity.
inline constexpr DWORD WDA_NONE = 0x00;
inline constexpr DWORD WDA_MONITOR = 0x01;
inline constexpr DWORD WDA_EXCLUDEFROMCAPTURE = 0x11;

// Layered windows.
inline constexpr DWORD LWA_COLORKEY = 0x1;
inline constexpr DWORD LWA_ALPHA = 0x2;

// Placement.
struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = SW_SHOWNORMAL;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// The fixed frame of the model, in pixels.
inline constexpr int32_t kSizingBorderThickness = 8;
inline constexpr int32_t kFixedBorderThickness = 3;
inline constexpr int32_t kCaptionHeight = 23;

// Creation and destruction. `owner` is a top-level owner (or, with WS_CHILD, the parent);
// `create_param` lands in GWLP_USERDATA before the window is returned. Null for an owner that is
// not a window (HWND_MESSAGE aside).
HWND CreateWindowEx(DWORD ex_style,
                    std::u16string_view class_name,
                    std::u16string_view title,
                    DWORD style,
                    int32_t x,
                    int32_t y,
                    int32_t width,
                    int32_t height,
                    HWND owner,
                    WNDPROC procedure,
                    void* create_param);
// Sends WM_DESTROY then WM_NCDESTROY and forgets the window; windows it owned lose their owner.
// False for a handle that names no window.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Window words. Unknown indexes and handles answer 0. Writing GWL_STYLE keeps the visible,
// minimized and maximized bits as written; GWLP_HWNDPARENT sets the owner (0 for a handle that
// names no window).
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
// Class words, shared by every window of one class name; only GCLP_HBRBACKGROUND is kept.
uintptr_t GetClassLongPtr(HWND hwnd, int index);
uintptr_t SetClassLongPtr(HWND hwnd, int index, uintptr_t value);
// The class name the window was created with; empty for a handle that names no window.
std::u16string GetClassName(HWND hwnd);

bool SetWindowText(HWND hwnd, std::u16string_view text);
std::u16string GetWindowText(HWND hwnd);

// Position, size and z-order. `insert_after` is a window or one of HWND_TOP, HWND_BOTTOM,
// HWND_TOPMOST, HWND_NOTOPMOST. Every call is recorded for tests, also those that change nothing.
bool SetWindowPos(HWND hwnd,
                  HWND insert_after,
                  int32_t x,
                  int32_t y,
                  int32_t width,
                  int32_t height,
                  UINT flags);
bool GetWindowRect(HWND hwnd, RECT* rect);
// Origin 0, 0; the window rectangle less the model's frame for the window's current style.
bool GetClientRect(HWND hwnd, RECT* rect);
// Grows `rect` from client to window rectangle for `style` (the menu adds nothing here).
bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD ex_style);
// kGetWindow relations; null when there is none. GW_HWNDPREV / GW_HWNDNEXT walk the top-level
// z-order (first is topmost).
HWND GetWindow(HWND hwnd, UINT relation);
// The first top-level window of that class (and title, when given), top of the z-order first.
HWND FindWindow(std::u16string_view class_name, const std::u16string* title);

// Visibility and state. ShowWindow answers whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

// Enabling answers whether the window was disabled before.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// Activation: one active window per process. SetActiveWindow answers the previous one.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// Messages. SendMessage calls the window procedure (0 for a handle that names no window).
// DefWindowProc: WM_SETICON keeps the icon and answers the previous one, WM_GETICON answers it,
// WM_CLOSE destroys the window; everything else answers 0.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// Sends the message on a later task of the calling thread; false for a handle that names no
// window.
bool PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// A screen point in the window's client coordinates; false for a handle that names no window.
bool ScreenToClient(HWND hwnd, POINT* point);

// Window subclasses: every message to the window reaches the newest subclass procedure first;
// DefSubclassProc passes it on to the next one, and after the last to the window's procedure.
using SUBCLASSPROC = LRESULT (*)(HWND hwnd,
                                 UINT message,
                                 WPARAM wparam,
                                 LPARAM lparam,
                                 UINT_PTR id,
                                 DWORD_PTR reference);
// Adds (proc, id), or changes its reference when it is there; false for no window.
bool SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR reference);
bool RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id);
// Inside a subclass procedure only.
LRESULT DefSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Low-level mouse hooks for every thread: the system runs the newest hook first with each mouse
// event of the desktop; CallNextHookEx passes the event on.
inline constexpr int WH_MOUSE_LL = 14;
struct MSLLHOOKSTRUCT {
  POINT pt;
  DWORD mouseData = 0;
  DWORD flags = 0;
  DWORD time = 0;
  ULONG_PTR dwExtraInfo = 0;
};
using HHOOK = struct HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);
// Null for a hook kind the model does not know.
HHOOK SetWindowsHookEx(int id, HOOKPROC proc, void* module, DWORD thread);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// One identifier per name, from kFirstRegisteredMessage on; 0 for an empty name.
UINT RegisterWindowMessage(std::u16string_view name);

// The system menu: every window has one with the move, size, minimize, maximize, restore and
// close items, all enabled. EnableMenuItem answers the previous state or kMenuItemNotFound;
// GetMenuState the state bits or kMenuItemNotFound.
HMENU GetSystemMenu(HWND hwnd, bool revert);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// Flashing: the answer is whether the window was flashing before the call. FLASHW_STOP stops.
bool FlashWindowEx(const FLASHWINFO* info);
bool SetWindowDisplayAffinity(HWND hwnd, DWORD affinity);
bool GetWindowDisplayAffinity(HWND hwnd, DWORD* affinity);
// The window's own application user model id, the entry of its shell property store that groups
// it on the taskbar (empty: the process's id groups it). False for a window that does not exist.
bool SetWindowAppUserModelID(HWND hwnd, std::u16string_view id);
bool GetWindowAppUserModelID(HWND hwnd, std::u16string* id);
// The rest of a window's application details in its property store: the icon and the command
// (with its display name) by which the shell starts the application again from the window's
// taskbar button. Empty texts leave those entries out.
struct WindowRelaunchDetails {
  std::u16string icon_path;
  int32_t icon_index = 0;
  std::u16string command;
  std::u16string display_name;
  bool operator==(const WindowRelaunchDetails&) const = default;
};
bool SetWindowRelaunchDetails(HWND hwnd, const WindowRelaunchDetails& details);
bool GetWindowRelaunchDetails(HWND hwnd, WindowRelaunchDetails* details);
// False unless the window has WS_EX_LAYERED, as the system's.
bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, uint8_t alpha, DWORD flags);
bool GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, uint8_t* alpha, DWORD* flags);
// Counts the repaint requests; `rect` null means the whole window.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);

// Icons and brushes: small records behind handles.
HICON CreateIcon(int32_t width, int32_t height);
// An icon's picture: 32-bit pixels in the byte order blue, green, red, alpha, not premultiplied
// (the system's 32-bit colour bitmaps), rows from the top.
struct IconPixels {
  int32_t width = 0;
  int32_t height = 0;
  // width × height × 4 bytes; empty for an icon made by CreateIcon alone.
  std::vector<uint8_t> bgra;
};
// An icon holding a copy of `pixels` (the system's indirect icon creation); null when the picture
// is empty or its byte count is not width × height × 4.
HICON CreateIconFromPixels(const IconPixels& pixels);
// The icon's size and picture (the system's icon information with its colour bitmap); false for a
// handle that names no icon.
bool GetIconPixels(HICON icon, IconPixels* pixels);
// A new handle to a copy; null for a handle that names no icon.
HICON CopyIcon(HICON icon);
bool DestroyIcon(HICON icon);
bool IsIcon(HICON icon);
HBRUSH CreateSolidBrush(COLORREF color);
// False for a handle that names no brush.
bool DeleteObject(HBRUSH brush);
bool GetBrushColor(HBRUSH brush, COLORREF* color);

}  // namespace winsys

#endif  // WINSYS_WINDOW_WINDOW_H_
