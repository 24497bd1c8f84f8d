// The desktop window manager's per-window attributes.
//
// The model keeps every attribute a window was given. As the system does, it refuses
// DWMWA_SYSTEMBACKDROP_TYPE (E_INVALIDARG) before build 22621 and any handle that names no window
// (E_HANDLE); tests can make every call fail (winsys/testing/window_test_api.h).
//
// Threading: any thread.
#ifndef WINSYS_WINDOW_DWM_H_
#define WINSYS_WINDOW_DWM_H_

#include <cstddef>
#include <cstdint>

#include "winsys/window/window.h"

namespace winsys {

// 1 draws the window's title bar dark.
inline constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
inline constexpr DWORD DWMWA_CAPTION_COLOR = 35;
inline constexpr DWORD DWMWA_SYSTEMBACKDROP_TYPE = 38;

inline constexpr DWORD DWMWA_COLOR_DEFAULT = 0xFFFFFFFF;
inline constexpr DWORD DWMWA_COLOR_NONE = 0xFFFFFFFE;

// DWMWA_SYSTEMBACKDROP_TYPE values.
inline constexpr DWORD DWMSBT_AUTO = 0;
inline constexpr DWORD DWMSBT_NONE = 1;
inline constexpr DWORD DWMSBT_MAINWINDOW = 2;
inline constexpr DWORD DWMSBT_TRANSIENTWINDOW = 3;
inline constexpr DWORD DWMSBT_TABBEDWINDOW = 4;

// Attributes are 4-byte values here; any other size answers E_INVALIDARG.
HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* value, size_t size);
HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD attribute, void* value, size_t size);

}  // namespace winsys

#endif  // WINSYS_WINDOW_DWM_H_
