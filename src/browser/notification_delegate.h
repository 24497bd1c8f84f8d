// NotificationDelegate: how a platform notification (platform_notification.h) tells its owner
// what became of it. The script's notification object and each page notification implement it;
// an implementation may ignore any operation.
//
// Threading: every call on the main thread, from the platform's posted reports.
#ifndef SRC_BROWSER_NOTIFICATION_DELEGATE_H_
#define SRC_BROWSER_NOTIFICATION_DELEGATE_H_

#include <cstdint>
#include <string>

namespace brindlex {

class NotificationDelegate {
 public:
  // The platform notification is being destroyed; its weak pointers are still valid.
  virtual void OnNotificationGone() {}
  // Showing or running the notification failed; `error` says why (UTF-8).
  virtual void OnNotificationFailed(const std::string& error) {}
  // The user replied with `reply`.
  virtual void OnNotificationReplied(const std::u16string& reply) {}
  // The user chose the action button at `index`.
  virtual void OnNotificationAction(int32_t index) {}
  virtual void OnNotificationClicked() {}
  // Dismissed by the user or the system, or closed.
  virtual void OnNotificationClosed() {}
  // On the screen.
  virtual void OnNotificationShown() {}

 protected:
  virtual ~NotificationDelegate() = default;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_NOTIFICATION_DELEGATE_H_
