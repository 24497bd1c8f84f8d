// PlatformNotification: one notification as the operating system shows it. Each platform derives
// its own (the toast of src/platform_win/windows_toast.h) and implements showing, dismissing and
// removing; this base keeps the delegate, the owning host, the id and the dismissed flag, and
// turns the platform's reports into delegate calls.
//
// Ownership: the NotificationHost (notification_host.h) owns every live notification and deletes
// it when it ends (NotificationEnd) or when the host goes. Everyone else holds a weak pointer;
// the delegate is not owned: an owner that goes first clears it (DetachDelegate), and the
// notification then lives on without one, its reports still ending it as usual.
//
// Threading: the main thread. The platform receives the system's events elsewhere and posts them
// here, bound to a weak pointer, so a report for a notification that is gone does nothing.
#ifndef SRC_BROWSER_PLATFORM_NOTIFICATION_H_
#define SRC_BROWSER_PLATFORM_NOTIFICATION_H_

#include <string>

#include "engine/base/weak_ptr.h"
#include "src/browser/notification_delegate.h"
#include "src/browser/notification_options.h"

namespace brindlex {

class NotificationHost;

class PlatformNotification {
 public:
  PlatformNotification(NotificationDelegate* delegate, NotificationHost* host);
  PlatformNotification(const PlatformNotification&) = delete;
  PlatformNotification& operator=(const PlatformNotification&) = delete;
  // Tells the delegate (when there is one) that the notification is gone, then invalidates the
  // weak pointers.
  virtual ~PlatformNotification();

  // Shows the notification; the platform reports shown or failed.
  virtual void Show(const NotificationOptions& options) = 0;
  // Takes a shown notification off the screen.
  virtual void Dismiss() = 0;
  // Removes a notification already dismissed from the system's list of past notifications.
  virtual void Remove() = 0;

  // The platform's reports. Clicked and failed end the notification (it is deleted before they
  // return); dismissed ends it only when `end` is true, otherwise it stays, marked dismissed.
  void NotificationReportClicked();
  void NotificationReportDismissed(bool end);
  void NotificationReportFailed(const std::string& error);
  // Asks the host to delete this notification. Nothing of it may be touched afterwards.
  void NotificationEnd();

  NotificationDelegate* delegate() const { return delegate_; }
  void set_delegate(NotificationDelegate* delegate) { delegate_ = delegate; }
  void DetachDelegate() { delegate_ = nullptr; }
  NotificationHost* host() const { return host_; }
  const std::string& notification_id() const { return notification_id_; }
  void set_notification_id(std::string id) { notification_id_ = std::move(id); }
  bool is_dismissed() const { return is_dismissed_; }
  base::WeakPtr<PlatformNotification> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  NotificationDelegate* delegate_;
  NotificationHost* const host_;
  std::string notification_id_;
  bool is_dismissed_ = false;
  base::WeakPtrFactory<PlatformNotification> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_BROWSER_PLATFORM_NOTIFICATION_H_
