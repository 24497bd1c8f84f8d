/*
 * Decides when each notification is deleted. Creation passes ownership from a unique_ptr to the
 * raw pointer in the live set, and callers get only a weak pointer. An entry leaves by removal, by
 * a close by id, or with the host.
 */
#include "src/browser/notification_host.h"

#include <utility>

namespace brindlex {

NotificationHost::NotificationHost() = default;

NotificationHost::~NotificationHost() {
  // Each deletion tells its delegate, which may look at the host: the set is emptied first.
  std::set<PlatformNotification*> live = std::move(live_);
  // A moved-from set is valid but its content is unspecified, so clear() is what makes it surely
  // empty.
  live_.clear();
  for (PlatformNotification* notification : live)
    delete notification;
}

base::WeakPtr<PlatformNotification> NotificationHost::CreatePlatformNotification(
    NotificationDelegate* delegate,
    std::string id) {
  std::unique_ptr<PlatformNotification> notification = MakePlatformNotification(delegate);
  if (!notification)
    return nullptr;
  notification->set_notification_id(std::move(id));
  base::WeakPtr<PlatformNotification> weak = notification->GetWeakPtr();
  live_.insert(notification.release());
  return weak;
}

void NotificationHost::RemovePlatformNotification(PlatformNotification* notification) {
  live_.erase(notification);
  delete notification;
}

void NotificationHost::CloseNotificationWithId(std::string_view id) {
  for (auto it = live_.begin(); it != live_.end(); ++it) {
    if ((*it)->notification_id() == id) {
      PlatformNotification* notification = *it;
      notification->Dismiss();
      live_.erase(notification);
      return;
    }
  }
}

}  // namespace brindlex
