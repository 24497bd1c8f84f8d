// NotificationHost: owns the process's live platform notifications and makes new ones through its
// platform (MakePlatformNotification). One per process, made on first use by the browser client
// (EmbedderBrowserClient::NotificationPresenterGet) through the platform's factory; none when
// the platform cannot show notifications.
//
//   base::WeakPtr<PlatformNotification> shown = host->CreatePlatformNotification(this, id);
//   if (shown)
//     shown->Show(options);
//
// Ownership: the host owns every member of its live set; destroying the host deletes them all,
// each telling its delegate it is gone. CloseNotificationWithId dismisses a notification and drops
// it from the set without deleting it: its platform deletes it later through NotificationEnd, or
// never.
//
// Threading: the main thread.
#ifndef SRC_BROWSER_NOTIFICATION_HOST_H_
#define SRC_BROWSER_NOTIFICATION_HOST_H_

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "src/browser/platform_notification.h"

namespace brindlex {

class NotificationHost {
 public:
  NotificationHost();
  NotificationHost(const NotificationHost&) = delete;
  NotificationHost& operator=(const NotificationHost&) = delete;
  virtual ~NotificationHost();

  // Makes the platform's notification for `delegate` with this host as its host, stores `id` in
  // it and keeps it in the live set. The notification is not shown yet.
  base::WeakPtr<PlatformNotification> CreatePlatformNotification(NotificationDelegate* delegate,
                                                                 std::string id);
  // Erases `notification` from the live set (if it is there) and deletes it.
  void RemovePlatformNotification(PlatformNotification* notification);
  // Dismisses the first live notification (in the set's order) whose id is `id` and drops it from
  // the set without deleting it; nothing when none has it.
  void CloseNotificationWithId(std::string_view id);

  size_t live_count() const { return live_.size(); }

 protected:
  virtual std::unique_ptr<PlatformNotification> MakePlatformNotification(
      NotificationDelegate* delegate) = 0;

 private:
  // Ordered by address, as owners of raw pointers that the host deletes.
  std::set<PlatformNotification*> live_;
};

// The platform's factory: a host, or null when the platform cannot show notifications.
using NotificationHostFactory = std::unique_ptr<NotificationHost> (*)();

}  // namespace brindlex

#endif  // SRC_BROWSER_NOTIFICATION_HOST_H_
