// PlatformNotificationService: the embedder's service that shows the notifications of pages
// (ContentBrowserClient::GetPlatformNotificationService). The engine hands it each notification
// a document asks for, under an id of the engine's making, and closes them by that id; the
// embedder reports what became of them through the NotificationEventDispatcher
// (notification_event_dispatcher.h) under the same id.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PLATFORM_NOTIFICATION_SERVICE_H_
#define ENGINE_CONTENT_PLATFORM_NOTIFICATION_SERVICE_H_

#include <set>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/time.h"
#include "engine/ui/bitmap.h"
#include "engine/url/url.h"

namespace content {

class FrameHost;

// What a page asked to show.
struct PageNotificationData {
  std::u16string title;
  std::u16string body;
  std::string tag;
  url::Url icon;
  bool silent = false;
  bool require_interaction = false;
};

// What the engine fetched for it.
struct PageNotificationResources {
  gfx::Bitmap notification_icon;
};

class PlatformNotificationService {
 public:
  using DisplayedNotificationsCallback =
      base::OnceCallback<void(std::set<std::string> ids, bool supports_synchronization)>;

  virtual ~PlatformNotificationService() = default;

  // Shows the notification `id` of `frame`'s document.
  virtual void DisplayPageNotification(FrameHost* frame,
                                       const std::string& id,
                                       const url::Origin& origin,
                                       const url::Url& document_url,
                                       const PageNotificationData& data,
                                       const PageNotificationResources& resources) = 0;
  virtual void ClosePageNotification(const std::string& id) = 0;
  // The ids of the page notifications on the screen.
  virtual void ListShownPageNotifications(DisplayedNotificationsCallback callback) = 0;
  // The same for one origin.
  virtual void ListShownPageNotificationsForOrigin(const url::Origin& origin,
                                                   DisplayedNotificationsCallback callback) = 0;
  // When the next scheduled notification is due.
  virtual base::TimeTicks NextPageNotificationTime() = 0;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PLATFORM_NOTIFICATION_SERVICE_H_
