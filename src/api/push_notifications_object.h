// The push notifications module (main process): one event-emitting object under
// kPushNotificationsKey. This platform has no push service: the object has no methods, emits no
// events and keeps nothing; applications may listen on it as on the platforms that have one.
//
//   const { pushNotifications } = require('brindlex');
//   pushNotifications.on('received-apns-notification', ...);  // never emitted here
//
// Ownership: the wrapper owns the object; the exports object keeps the wrapper. One per process
// at a time: a later load makes a new one only after the old one went.
// Threading: the main process's UI thread.
#ifndef SRC_API_PUSH_NOTIFICATIONS_OBJECT_H_
#define SRC_API_PUSH_NOTIFICATIONS_OBJECT_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kPushNotificationsModuleName[] = "brindlex_push_notifications";
inline constexpr std::string_view kPushNotificationsKey = "pushNotifications";
inline constexpr char kPushNotificationsClassName[] = "PushNotifications";
static_assert(kPushNotificationsKey.size() == 17);

void InitializePushNotificationsModule(v8::Local<v8::Object> exports,
                                       v8::Local<v8::Value> module,
                                       v8::Local<v8::Context> context,
                                       void* priv);

// Gives the built-in module table the initialiser. Main process, before the modules register.
void RegisterPushNotificationsModule();

}  // namespace brindlex

#endif  // SRC_API_PUSH_NOTIFICATIONS_OBJECT_H_
