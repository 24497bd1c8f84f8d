/*
 * Answers the colour and capture-device queries from one process-wide record that the test setters
 * overwrite, so a query reports whatever was set last. Queries and setters share one lock, which
 * keeps the colour and its blend flag a matching pair. The queries check their arguments before
 * locking and write their outputs only on success. Changing the colour sends no message by itself;
 * SendToWindowOfClass does that separately and leaves the record alone.
 */
#include "winsys/window/desktop_settings.h"

#include <map>
#include <mutex>

#include "winsys/testing/desktop_settings_testing.h"

namespace winsys {

namespace {

struct DeviceAccess {
  int32_t status = kDeviceAccessAllowed;
  bool fails = false;
};

struct DesktopSettings {
  std::mutex lock;
  DWORD colorization = 0xC40078D7;
  bool opaque_blend = false;
  bool colorization_fails = false;
  std::map<DeviceClass, DeviceAccess> device_access;
};

// Created on first use and never deleted, so a thread still running at process exit cannot find
// the lock destroyed.
DesktopSettings& Settings() {
  static DesktopSettings* settings = new DesktopSettings;
  return *settings;
}

}  // namespace

HRESULT DwmGetColorizationColor(DWORD* colorization, bool* opaque_blend) {
  if (!colorization || !opaque_blend)
    return E_POINTER;
  std::lock_guard<std::mutex> hold(Settings().lock);
  if (Settings().colorization_fails)
    return E_FAIL;
  *colorization = Settings().colorization;
  *opaque_blend = Settings().opaque_blend;
  return S_OK;
}

HRESULT GetDeviceAccessStatus(DeviceClass device_class, int32_t* status) {
  if (!status)
    return E_POINTER;
  if (device_class != DeviceClass::kAudioCapture && device_class != DeviceClass::kVideoCapture)
    return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(Settings().lock);
  // Looking up a class that was never set inserts a default entry (allowed, not failing), so even
  // this query changes the map and needs the lock.
  const DeviceAccess& access = Settings().device_access[device_class];
  if (access.fails)
    return E_ACCESSDENIED;
  *status = access.status;
  return S_OK;
}

namespace testing {

void SetColorizationColorForTesting(DWORD argb, bool opaque_blend) {
  std::lock_guard<std::mutex> hold(Settings().lock);
  Settings().colorization = argb;
  Settings().opaque_blend = opaque_blend;
}

void SetColorizationFailsForTesting(bool fails) {
  std::lock_guard<std::mutex> hold(Settings().lock);
  Settings().colorization_fails = fails;
}

void SetDeviceAccessStatusForTesting(DeviceClass device_class, int32_t status, bool fails) {
  std::lock_guard<std::mutex> hold(Settings().lock);
  Settings().device_access[device_class] = {status, fails};
}

bool SendToWindowOfClass(std::u16string_view class_name,
                         UINT message,
                         WPARAM wparam,
                         LPARAM lparam) {
  // Runs without the settings lock: the window procedure may query the settings while handling the
  // message, and the mutex is not recursive.
  HWND window = FindWindow(class_name, nullptr);
  if (!window)
    return false;
  SendMessage(window, message, wparam, lparam);
  return true;
}

}  // namespace testing

}  // namespace winsys
