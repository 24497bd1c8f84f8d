// TrayObject: the script's notification-area icon (class "Tray" of the tray module). It owns one
// platform icon (NotificationAreaIconBase) and turns the icon's clicks, balloon events and
// pointer movement into events on its wrapper (tray_object_win.h's event names):
//
//   const tray = new Tray(imagePathOrImage, optionalGuid);
//   tray.setToolTip('Brindlex'); tray.setContextMenu(menu);
//   tray.on('click', (event, bounds, position) => { ... });
//   tray.displayBalloon({ title: 'Done', content: 'All files copied' });
//
// A tray keeps its own wrapper alive until destroy(): a tray the script dropped still shows its
// icon and still emits. After destroy() every member but destroy() and isDestroyed() throws
// kTrayDestroyedError. Trays can be made only once the application is ready.
//
// Ownership: the wrapper owns the object (and the exit clean-up deletes what is left); the object
// owns its icon. Threading: the main process's UI thread.
#ifndef SRC_API_TRAY_OBJECT_WIN_H_
#define SRC_API_TRAY_OBJECT_WIN_H_

#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/notification_area_icon_base_win.h"
#include "winsys/shell/notify_icon.h"

namespace brindlex {

inline constexpr char kTrayModuleName[] = "brindlex_tray";
inline constexpr char kTrayClassName[] = "Tray";

inline constexpr std::string_view kTrayClickEvent = "click";
inline constexpr std::string_view kTrayDoubleClickEvent = "double-click";
inline constexpr std::string_view kTrayRightClickEvent = "right-click";
inline constexpr std::string_view kTrayMiddleClickEvent = "middle-click";
inline constexpr std::string_view kTrayBalloonShowEvent = "balloon-show";
inline constexpr std::string_view kTrayBalloonClickEvent = "balloon-click";
inline constexpr std::string_view kTrayBalloonClosedEvent = "balloon-closed";
inline constexpr std::string_view kTrayMouseEnterEvent = "mouse-enter";
inline constexpr std::string_view kTrayMouseLeaveEvent = "mouse-leave";
inline constexpr std::string_view kTrayMouseMoveEvent = "mouse-move";
static_assert(kTrayDoubleClickEvent.size() == 12 && kTrayRightClickEvent.size() == 11 &&
              kTrayMiddleClickEvent.size() == 12);
static_assert(kTrayBalloonShowEvent.size() == 12 && kTrayBalloonClickEvent.size() == 13 &&
              kTrayBalloonClosedEvent.size() == 14);
static_assert(kTrayMouseEnterEvent.size() == 11 && kTrayMouseLeaveEvent.size() == 11 &&
              kTrayMouseMoveEvent.size() == 10);

inline constexpr std::string_view kTrayNotReadyError = "Cannot create Tray before app is ready";
inline constexpr std::string_view kTrayGuidError = "Invalid GUID format";
inline constexpr std::string_view kTrayDestroyedError = "Tray is destroyed";
inline constexpr std::string_view kTrayBalloonError = "A balloon needs a title and a content";
inline constexpr std::string_view kTrayMenuError = "Expects a Menu or null";
static_assert(kTrayNotReadyError.size() == 38 && kTrayGuidError.size() == 19 &&
              kTrayDestroyedError.size() == 17);
static_assert(kTrayBalloonError.size() == 37 && kTrayMenuError.size() == 22);

// The balloon's option keys and its kinds by name (0 to 4 as TrayBalloonOptions counts them).
inline constexpr std::string_view kBalloonTitleKey = "title";
inline constexpr std::string_view kBalloonContentKey = "content";
inline constexpr std::string_view kBalloonIconKey = "icon";
inline constexpr std::string_view kBalloonKindKey = "iconType";
inline constexpr std::string_view kBalloonLargeIconKey = "largeIcon";
inline constexpr std::string_view kBalloonNoSoundKey = "noSound";
inline constexpr std::string_view kBalloonQuietTimeKey = "respectQuietTime";
static_assert(kBalloonTitleKey.size() == 5 && kBalloonContentKey.size() == 7 &&
              kBalloonKindKey.size() == 8 && kBalloonLargeIconKey.size() == 9 &&
              kBalloonNoSoundKey.size() == 7 && kBalloonQuietTimeKey.size() == 16);

// The GUID of a text ("{...}" or bare 8-4-4-4-12 hexadecimal digits); none for anything else.
std::optional<winsys::GUID> TrayGuidFromText(std::string_view text);

using NotificationAreaIconFactory =
    std::unique_ptr<NotificationAreaIconBase> (*)(const std::optional<winsys::GUID>& guid);

void InitializeTrayModule(v8::Local<v8::Object> exports,
                          v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context,
                          void* priv);

// Gives the built-in module table the initialiser, with the platform's icons. Main process.
void RegisterTrayModule(NotificationAreaIconFactory factory);

}  // namespace brindlex

#endif  // SRC_API_TRAY_OBJECT_WIN_H_
