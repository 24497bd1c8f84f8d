/*
 * Hands each desktop module's own registration function one call, in two groups: the clipboard
 * goes through RegisterCommonDesktopModules(), the others through RegisterDesktopModules(), so a
 * process that needs both groups has to call both.
 */
#include "src/api/desktop_modules.h"

#include "src/api/clipboard_module.h"
#include "src/api/global_shortcut_object.h"
#include "src/api/native_theme_object.h"
#include "src/api/notification_object.h"
#include "src/api/power_events_object.h"
#include "src/api/push_notifications_object.h"
#include "src/api/secret_storage_module.h"
#include "src/api/system_settings_object_win.h"

namespace brindlex {

void RegisterDesktopModules() {
  RegisterPowerEventsModule();
  RegisterGlobalShortcutModule();
  RegisterSecretStorageModule();
  RegisterNativeThemeModule();
  RegisterNotificationModule();
  RegisterPushNotificationsModule();
  RegisterSystemSettingsModule();
}

void RegisterCommonDesktopModules() {
  RegisterClipboardModule();
}

}  // namespace brindlex
