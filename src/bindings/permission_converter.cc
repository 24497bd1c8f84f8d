/*
 * Turns permission kinds into the names scripts see, and script answers into granted or denied.
 * Both name functions draw on one constant table: PermissionKindToScript takes its text from
 * PermissionKindName and only wraps it in a V8 string, so an edit to the table reaches native and
 * script callers alike. ScriptToPermissionStatus handles the opposite direction, for decisions,
 * and uses neither the table nor any shared state.
 */
#include "src/bindings/permission_converter.h"

#include <array>

#include "engine/v8/converter.h"

namespace brindlex {
namespace {

using content::PermissionType;

struct PermissionName {
  PermissionType kind;
  std::string_view name;
};

// The size must equal the number of entries. Too many entries fail to compile, but too few compile
// silently: the spare elements are zero-filled, so kind 0 would match one of them and yield an
// empty name instead of kUnknownPermissionName.
constexpr std::array<PermissionName, 34> kPermissionNames = {{
    {PermissionType::kMidiSysEx, "midiSysex"},
    {PermissionType::kNotifications, "notifications"},
    {PermissionType::kGeolocation, "geolocation"},
    {PermissionType::kProtectedMediaIdentifier, "mediaKeySystem"},
    {PermissionType::kMidi, "midi"},
    {PermissionType::kDurableStorage, "persistent-storage"},
    {PermissionType::kAudioCapture, "media"},
    {PermissionType::kVideoCapture, "media"},
    {PermissionType::kBackgroundSync, "background-sync"},
    {PermissionType::kSensors, "sensors"},
    {PermissionType::kClipboardReadWrite, "clipboard-read"},
    {PermissionType::kClipboardSanitizedWrite, "clipboard-sanitized-write"},
    {PermissionType::kPaymentHandler, "payment-handler"},
    {PermissionType::kBackgroundFetch, "background-fetch"},
    {PermissionType::kIdleDetection, "idle-detection"},
    {PermissionType::kPeriodicBackgroundSync, "periodic-background-sync"},
    {PermissionType::kWakeLockScreen, "screen-wake-lock"},
    {PermissionType::kWakeLockSystem, "system-wake-lock"},
    {PermissionType::kNfc, "nfc"},
    {PermissionType::kVr, "vr"},
    {PermissionType::kAr, "ar"},
    {PermissionType::kStorageAccessGrant, "storage-access"},
    {PermissionType::kCameraPanTiltZoom, "camera-pan-tilt-zoom"},
    {PermissionType::kWindowManagement, "window-management"},
    {PermissionType::kLocalFonts, "local-fonts"},
    {PermissionType::kDisplayCapture, "display-capture"},
    {PermissionType::kTopLevelStorageAccess, "top-level-storage-access"},
    {PermissionType::kPointerLock, "pointerLock"},
    {PermissionType::kFullscreen, "fullscreen"},
    {PermissionType::kOpenExternal, "openExternal"},
    {PermissionType::kSerial, "serial"},
    {PermissionType::kHid, "hid"},
    {PermissionType::kUsb, "usb"},
    {PermissionType::kKeyboardLock, "keyboardLock"},
}};

}  // namespace

// Scans the table from the front; each kind is listed once, so the order of entries does not
// affect the result. The returned view points at a string literal and therefore never dangles.
std::string_view PermissionKindName(PermissionType kind) {
  for (const PermissionName& entry : kPermissionNames) {
    if (entry.kind == kind)
      return entry.name;
  }
  return kUnknownPermissionName;
}

v8::Local<v8::String> PermissionKindToScript(v8::Isolate* isolate, PermissionType kind) {
  return v8_helpers::StringToV8(isolate, PermissionKindName(kind));
}

bool ScriptToPermissionStatus(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              content::PermissionStatus* out) {
  // The empty check must come first, because calling through an empty handle dereferences null.
  // IsBoolean accepts only the primitives, so an object such as `new Boolean(true)` stops here
  // too.
  if (value.IsEmpty() || !value->IsBoolean())
    return false;
  *out = value->IsTrue() ? content::PermissionStatus::kGranted : content::PermissionStatus::kDenied;
  return true;
}

}  // namespace brindlex
