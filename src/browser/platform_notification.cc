/*
 * Each platform report reaches the delegate first, if one is still attached, and ends the
 * notification only afterwards. That order matters because NotificationEnd has the host delete
 * this object, whose destructor then makes a last delegate call, OnNotificationGone.
 */
#include "src/browser/platform_notification.h"

#include "src/browser/notification_host.h"

namespace brindlex {

PlatformNotification::PlatformNotification(NotificationDelegate* delegate, NotificationHost* host)
    : delegate_(delegate), host_(host) {}

PlatformNotification::~PlatformNotification() {
  if (delegate_)
    delegate_->OnNotificationGone();
  weak_factory_.InvalidateWeakPtrs();
}

void PlatformNotification::NotificationReportClicked() {
  if (delegate_)
    delegate_->OnNotificationClicked();
  NotificationEnd();
}

void PlatformNotification::NotificationReportDismissed(bool end) {
  if (delegate_)
    delegate_->OnNotificationClosed();
  // Set before the possible end: after NotificationEnd no member may be written.
  is_dismissed_ = true;
  if (end)
    NotificationEnd();
}

void PlatformNotification::NotificationReportFailed(const std::string& error) {
  if (delegate_)
    delegate_->OnNotificationFailed(error);
  NotificationEnd();
}

void PlatformNotification::NotificationEnd() {
  host_->RemovePlatformNotification(this);
}

}  // namespace brindlex
