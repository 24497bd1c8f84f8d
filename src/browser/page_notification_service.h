// PageNotificationService: the runtime's notification service for pages (the engine's
// PlatformNotificationService). A page's notification is shown through the same NotificationHost
// as the script's, once the page's notification permission is confirmed by the session's
// permission handler; what the platform then reports (shown, clicked, closed) goes back to the
// engine's NotificationEventDispatcher, which tells the page.
//
// Each page notification gets a PageNotificationDelegate holding its id: made when the
// notification is, and deleting itself when the platform notification goes. A refused permission
// ends the notification without showing it (the page hears nothing); a muted page's notification
// is silent; one that requires interaction gets the timeout type "never".
//
// Ownership: the browser client makes the service on the engine's first request and destroys it
// with itself. Threading: the main thread.
#ifndef SRC_BROWSER_PAGE_NOTIFICATION_SERVICE_H_
#define SRC_BROWSER_PAGE_NOTIFICATION_SERVICE_H_

#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/content/platform_notification_service.h"
#include "src/browser/notification_host.h"

namespace brindlex {

class EmbedderBrowserClient;

inline constexpr std::u16string_view kRequireInteractionTimeout = u"never";

class PageNotificationService : public content::PlatformNotificationService {
 public:
  explicit PageNotificationService(EmbedderBrowserClient* client);

  // content::PlatformNotificationService:
  void DisplayPageNotification(content::FrameHost* frame,
                               const std::string& id,
                               const url::Origin& origin,
                               const url::Url& document_url,
                               const content::PageNotificationData& data,
                               const content::PageNotificationResources& resources) override;
  void ClosePageNotification(const std::string& id) override;
  // Never answered: the callbacks are let go.
  void ListShownPageNotifications(DisplayedNotificationsCallback callback) override;
  void ListShownPageNotificationsForOrigin(const url::Origin& origin,
                                           DisplayedNotificationsCallback callback) override;
  // Always the largest time: nothing is scheduled.
  base::TimeTicks NextPageNotificationTime() override;

 private:
  EmbedderBrowserClient* const client_;
};

// Builds the options of a page notification the permission allowed and shows it; ends it
// unshown when refused; nothing when the notification is gone.
void ShowAllowedPageNotification(base::WeakPtr<PlatformNotification> notification,
                                 const gfx::Bitmap& icon,
                                 const content::PageNotificationData& data,
                                 bool audio_muted,
                                 bool allowed);

}  // namespace brindlex

#endif  // SRC_BROWSER_PAGE_NOTIFICATION_SERVICE_H_
