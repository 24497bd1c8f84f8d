/*
 * Tells whether a raw number is one of the engine's permission kinds, for callers that hold an
 * int32_t and not yet a PermissionType.
 */
#include "engine/content/permission_controller_delegate.h"

namespace content {

bool IsPermissionType(int32_t value) {
  // The enum has a fixed int32_t base, so the cast is defined for every value, and a number
  // without an enumerator just matches no case: 41 (kKeyboardLock) gives true, while 2, a gap
  // between kMidiSysEx and kNotifications, gives false. With no default label, a compiler's switch
  // warning can point out a kind that was added to the enum but not listed here.
  switch (static_cast<PermissionType>(value)) {
    case PermissionType::kMidiSysEx:
    case PermissionType::kNotifications:
    case PermissionType::kGeolocation:
    case PermissionType::kProtectedMediaIdentifier:
    case PermissionType::kMidi:
    case PermissionType::kDurableStorage:
    case PermissionType::kAudioCapture:
    case PermissionType::kVideoCapture:
    case PermissionType::kBackgroundSync:
    case PermissionType::kSensors:
    case PermissionType::kClipboardReadWrite:
    case PermissionType::kClipboardSanitizedWrite:
    case PermissionType::kPaymentHandler:
    case PermissionType::kBackgroundFetch:
    case PermissionType::kIdleDetection:
    case PermissionType::kPeriodicBackgroundSync:
    case PermissionType::kWakeLockScreen:
    case PermissionType::kWakeLockSystem:
    case PermissionType::kNfc:
    case PermissionType::kVr:
    case PermissionType::kAr:
    case PermissionType::kStorageAccessGrant:
    case PermissionType::kCameraPanTiltZoom:
    case PermissionType::kWindowManagement:
    case PermissionType::kLocalFonts:
    case PermissionType::kDisplayCapture:
    case PermissionType::kTopLevelStorageAccess:
    case PermissionType::kPointerLock:
    case PermissionType::kFullscreen:
    case PermissionType::kOpenExternal:
    case PermissionType::kSerial:
    case PermissionType::kHid:
    case PermissionType::kUsb:
    case PermissionType::kKeyboardLock:
      return true;
  }
  return false;
}

}  // namespace content
