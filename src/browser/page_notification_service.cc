/*
 * Turns the engine's page notification requests into platform notifications and sends the
 * platform's reports back. A display request closes an older notification with the same id,
 * creates a new one unshown, then asks for permission; the answer runs
 * ShowAllowedPageNotification, which shows or ends it. Reports go through a delegate that carries
 * the id, so the engine learns which notification they concern.
 */
#include "src/browser/page_notification_service.h"

#include <limits>
#include <utility>

#include "engine/base/callback.h"
#include "engine/content/notification_event_dispatcher.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/notification_delegate.h"
#include "src/browser/page_policy.h"

namespace brindlex {

namespace {

// Tells the engine what became of one page notification, by its id.
class PageNotificationDelegate : public NotificationDelegate {
 public:
  explicit PageNotificationDelegate(std::string id) : id_(std::move(id)) {}

  // NotificationDelegate:
  void OnNotificationGone() override { delete this; }
  void OnNotificationShown() override {
    content::NotificationEventDispatcher::GetInstance()->DispatchPageNotificationShown(id_);
  }
  void OnNotificationClicked() override {
    content::NotificationEventDispatcher::GetInstance()->DispatchPageNotificationClicked(
        id_, base::BindOnce([](bool) {}));
  }
  void OnNotificationClosed() override {
    content::NotificationEventDispatcher::GetInstance()->DispatchPageNotificationClosed(
        id_, base::BindOnce([](bool) {}));
  }

 private:
  // Private, so that no outside owner can delete it and it cannot live on the stack: it must be
  // made with new, and OnNotificationGone is its single end.
  ~PageNotificationDelegate() override = default;

  const std::string id_;
};

}  // namespace

PageNotificationService::PageNotificationService(EmbedderBrowserClient* client) : client_(client) {}

void PageNotificationService::DisplayPageNotification(
    content::FrameHost* frame,
    const std::string& id,
    const url::Origin& origin,
    const url::Url& document_url,
    const content::PageNotificationData& data,
    const content::PageNotificationResources& resources) {
  NotificationHost* host = client_->NotificationPresenterGet();
  if (!host)
    return;
  // This comes before the creation below, since both carry the same id and the search could
  // otherwise pick the new one.
  host->CloseNotificationWithId(id);
  base::WeakPtr<PlatformNotification> notification =
      host->CreatePlatformNotification(new PageNotificationDelegate(id), id);
  if (!notification)
    return;
  client_->RequestNotificationPermission(
      frame,
      base::BindOnce(
          // The weak pointer is not the first bound value: it is not a receiver whose
          // loss cancels the call, but what the display step itself tests.
          [](gfx::Bitmap icon, content::PageNotificationData data,
             base::WeakPtr<PlatformNotification> notification, bool allowed, bool audio_muted) {
            // The answer brings allowed before audio_muted, but this call takes them the other way
            // round; both are bool, so a mix-up would still compile.
            ShowAllowedPageNotification(std::move(notification), icon, data, audio_muted, allowed);
          },
          resources.notification_icon, data, notification));
}

void PageNotificationService::ClosePageNotification(const std::string& id) {
  if (NotificationHost* host = client_->NotificationPresenterGet())
    host->CloseNotificationWithId(id);
}

void PageNotificationService::ListShownPageNotifications(DisplayedNotificationsCallback callback) {}

void PageNotificationService::ListShownPageNotificationsForOrigin(
    const url::Origin& origin,
    DisplayedNotificationsCallback callback) {}

base::TimeTicks PageNotificationService::NextPageNotificationTime() {
  return base::TimeTicks::Max();
}

void ShowAllowedPageNotification(base::WeakPtr<PlatformNotification> notification,
                                 const gfx::Bitmap& icon,
                                 const content::PageNotificationData& data,
                                 bool audio_muted,
                                 bool allowed) {
  // The notification may have been destroyed while the answer was awaited, for example together
  // with its host.
  if (!notification)
    return;
  // Ending it also frees its delegate, through OnNotificationGone, which dispatches nothing to the
  // engine.
  if (!allowed) {
    notification->NotificationEnd();
    return;
  }
  NotificationOptions options;
  options.title = data.title;
  options.body = data.body;
  options.tag = data.tag;
  options.icon_url = data.icon;
  options.icon = icon;
  // Either one is enough: an unmuted page whose data asks for silence gives false || true, so the
  // notification is silent.
  options.silent = audio_muted || data.silent;
  options.has_reply = false;
  if (data.require_interaction)
    options.timeout_type = kRequireInteractionTimeout;
  notification->Show(options);
}

}  // namespace brindlex
