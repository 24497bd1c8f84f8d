// The system settings module (main process): one event-emitting object under
// kSystemSettingsKey that reads the desktop's settings (docs/api/system-settings.md):
//
//   const { systemPreferences } = require('brindlex');
//   systemPreferences.getColor('window-text');           // "#ff000000"
//   systemPreferences.getAccentColor();                   // "0078d7c4" (RRGGBBAA)
//   systemPreferences.getMediaAccessStatus('camera');     // "granted"
//   systemPreferences.on('accent-color-changed', (event, color) => { ... });
//
// The object keeps a hidden top-level window of its own that hears the window manager's
// colorization notification, and a system-colour-change listener of the toolkit, registered once
// the application has finished launching (at once when it has). The accent event fires when the
// reported colour's text differs from the last one it reported (so the first report always fires).
//
// Ownership: the wrapper owns the object; the exports object keeps the wrapper. The destructor
// destroys the window (none is left pointing at a destroyed object).
// Threading: the main process's UI thread, which also runs the window's procedure.
#ifndef SRC_API_SYSTEM_SETTINGS_OBJECT_WIN_H_
#define SRC_API_SYSTEM_SETTINGS_OBJECT_WIN_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kSystemSettingsModuleName[] = "brindlex_system_settings";
inline constexpr std::string_view kSystemSettingsKey = "systemPreferences";
inline constexpr char kSystemSettingsClassName[] = "SystemPreferences";
static_assert(kSystemSettingsKey.size() == 17);

inline constexpr std::u16string_view kSystemSettingsWindowClass = u"Brindlex_SystemSettingsWindow";

inline constexpr std::string_view kAccentColorChangedEvent = "accent-color-changed";
inline constexpr std::string_view kSystemColorsChangedEvent = "color-changed";
static_assert(kAccentColorChangedEvent.size() == 20 && kSystemColorsChangedEvent.size() == 13);

// The animation settings' keys.
inline constexpr std::string_view kRichAnimationKey = "shouldRenderRichAnimation";
inline constexpr std::string_view kScrollAnimationKey = "scrollAnimationsEnabledBySystem";
inline constexpr std::string_view kReducedMotionKey = "prefersReducedMotion";
static_assert(kRichAnimationKey.size() == 25 && kScrollAnimationKey.size() == 31 &&
              kReducedMotionKey.size() == 20);

inline constexpr std::string_view kUnknownColorError = "Unknown color: ";
inline constexpr std::string_view kInvalidMediaTypeError = "Invalid media type";
static_assert(kUnknownColorError.size() == 15 && kInvalidMediaTypeError.size() == 18);

// Access statuses of the capture devices.
inline constexpr std::string_view kMediaAccessGranted = "granted";
inline constexpr std::string_view kMediaAccessNotDetermined = "not-determined";
inline constexpr std::string_view kMediaAccessDenied = "denied";
inline constexpr std::string_view kMediaAccessRestricted = "restricted";
inline constexpr std::string_view kMediaAccessUnknown = "unknown";
static_assert(kMediaAccessNotDetermined.size() == 14 && kMediaAccessDenied.size() == 6 &&
              kMediaAccessRestricted.size() == 10);

void InitializeSystemSettingsModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv);

// Gives the built-in module table the initialiser. Main process, before the modules register.
void RegisterSystemSettingsModule();

}  // namespace brindlex

#endif  // SRC_API_SYSTEM_SETTINGS_OBJECT_WIN_H_
