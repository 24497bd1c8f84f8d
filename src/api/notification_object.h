// The notification module (main process): the class kNotificationClassName, whose objects each
// describe one desktop notification, and kNotificationSupportedName, which says whether the
// platform can show notifications at all.
//
//   const { Notification, isSupported } = require('brindlex').notification;
//   const note = new Notification({ title: 'Copied', body: 'All files are there' });
//   note.on('click', () => { ... });
//   note.show();
//
// The object shows nothing itself: each show() asks the process's NotificationHost for a fresh
// platform notification (closing the one shown before) and hands it the options; the platform's
// reports become the events below on the object's wrapper. close() takes the notification off the
// screen (or out of the system's list once the user dismissed it) and emits nothing. Options and
// properties are passed on unchanged; the platform reads them (docs/api/notifications.md).
//
// Ownership: the wrapper owns the object, and nothing pins the wrapper: a notification the script
// dropped stays on the screen, but its later reports reach no object. The exit clean-up deletes
// what is left. The platform notification is the host's; the object holds a weak pointer.
// Threading: the main process's UI thread.
#ifndef SRC_API_NOTIFICATION_OBJECT_H_
#define SRC_API_NOTIFICATION_OBJECT_H_

#include <v8.h>

#include <string_view>

#include "src/browser/notification_host.h"

namespace brindlex {

inline constexpr char kNotificationModuleName[] = "brindlex_notification";
inline constexpr char kNotificationClassName[] = "Notification";
inline constexpr std::string_view kNotificationSupportedName = "isSupported";
static_assert(std::string_view(kNotificationClassName).size() == 12 &&
              kNotificationSupportedName.size() == 11);

// Option keys beside the property names that share their texts.
inline constexpr std::string_view kNotificationTitleKey = "title";
inline constexpr std::string_view kNotificationReplyPlaceholderKey = "replyPlaceholder";
inline constexpr std::string_view kNotificationIconKey = "icon";
static_assert(kNotificationTitleKey.size() == 5 && kNotificationReplyPlaceholderKey.size() == 16);

inline constexpr std::string_view kNotificationShowEvent = "show";
inline constexpr std::string_view kNotificationClickEvent = "click";
inline constexpr std::string_view kNotificationCloseEvent = "close";
inline constexpr std::string_view kNotificationReplyEvent = "reply";
inline constexpr std::string_view kNotificationFailedEvent = "failed";
inline constexpr std::string_view kNotificationActionEvent = "action";
static_assert(kNotificationShowEvent.size() == 4 && kNotificationCloseEvent.size() == 5 &&
              kNotificationReplyEvent.size() == 5 && kNotificationFailedEvent.size() == 6 &&
              kNotificationActionEvent.size() == 6);

inline constexpr std::string_view kNotificationNotReadyError =
    "Cannot create Notification before app is ready";
static_assert(kNotificationNotReadyError.size() == 46);

void InitializeNotificationModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv);

// Gives the built-in module table the initialiser. Main process, before the modules register.
void RegisterNotificationModule();

}  // namespace brindlex

#endif  // SRC_API_NOTIFICATION_OBJECT_H_
