// Test hooks of the desktop settings (winsys/window/desktop_settings.h): the user changes the
// accent colour, the system colours or the privacy settings, as the system's settings would.
//
// Threading: any thread; the window procedures of the notified windows run on the calling thread,
// inside the call.
#ifndef WINSYS_TESTING_DESKTOP_SETTINGS_TESTING_H_
#define WINSYS_TESTING_DESKTOP_SETTINGS_TESTING_H_

#include <cstdint>
#include <string_view>

#include "winsys/window/desktop_settings.h"

namespace winsys::testing {

// The colour DwmGetColorizationColor answers from now on.
void SetColorizationColorForTesting(DWORD argb, bool opaque_blend);
void SetColorizationFailsForTesting(bool fails);
// The status GetDeviceAccessStatus answers for `device_class`; with `fails`, the query fails.
void SetDeviceAccessStatusForTesting(DeviceClass device_class, int32_t status, bool fails);

// Sends `message` (wParam, lParam) to the top-level window of the class named, as the system's
// broadcast to top-level windows reaches it; false when there is no such window.
bool SendToWindowOfClass(std::u16string_view class_name,
                         UINT message,
                         WPARAM wparam,
                         LPARAM lparam);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_DESKTOP_SETTINGS_TESTING_H_
