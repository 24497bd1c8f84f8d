// Settings of the desktop that the window manager and the privacy settings give applications:
// the desktop window manager's colorization (accent) colour and the access status of the capture
// devices of each device class.
//
// Answers of the model:
// - DwmGetColorizationColor: 0xC40078D7 (the default blue, ARGB) and not opaque; tests change it
//   or make the query fail (E_FAIL).
// - GetDeviceAccessStatus: kDeviceAccessAllowed for both classes; tests change it or make the
//   query fail (E_ACCESSDENIED). E_INVALIDARG for another class.
// - When the colorization colour changes, the system sends WM_DWMCOLORIZATIONCOLORCHANGED (the
//   new colour in wParam) to top-level windows; when the system colours change, WM_SYSCOLORCHANGE
//   (winsys/testing/desktop_settings_testing.h sends them).
//
// Threading: any thread.
#ifndef WINSYS_WINDOW_DESKTOP_SETTINGS_H_
#define WINSYS_WINDOW_DESKTOP_SETTINGS_H_

#include <cstdint>

#include "winsys/com/hresult.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_DWMCOLORIZATIONCOLORCHANGED = 0x0320;

// Writes the colour (ARGB) and whether it is blended opaquely.
HRESULT DwmGetColorizationColor(DWORD* colorization, bool* opaque_blend);

// DeviceClass (of the capture devices the privacy settings guard).
enum class DeviceClass : int32_t { kAudioCapture = 1, kVideoCapture = 4 };

// DeviceAccessStatus.
inline constexpr int32_t kDeviceAccessUnspecified = 0;
inline constexpr int32_t kDeviceAccessAllowed = 1;
inline constexpr int32_t kDeviceAccessDeniedByUser = 2;
inline constexpr int32_t kDeviceAccessDeniedBySystem = 3;

// DeviceAccessInformation::CreateFromDeviceClass(device_class).CurrentStatus.
HRESULT GetDeviceAccessStatus(DeviceClass device_class, int32_t* status);

}  // namespace winsys

#endif  // WINSYS_WINDOW_DESKTOP_SETTINGS_H_
