// The engine's side of a document's notifications (PageNotificationHost, one per frame
// connection): it names each notification, registers the document's listener with the
// NotificationEventDispatcher and hands the notification to the embedder's notification service
// (ContentBrowserClient::GetPlatformNotificationService); closes it through the service; and asks
// the browser client for the frame's notification permission.
//
// Ids: "<origin>#<render process id>#<token>", so that no two documents' notifications share one.
// A notification with a tag replaces the one its connection showed under the same tag: the old
// one is closed (its document hears its close) before the new one is shown. The icon URL is
// passed on; the engine fetches no icon (its resources carry none).
//
// Without a service nothing is shown and no permission is granted. A document whose frame went
// is ignored.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PAGE_NOTIFICATION_HOST_IMPL_H_
#define ENGINE_CONTENT_PAGE_NOTIFICATION_HOST_IMPL_H_

#include "engine/content/page_notification_interfaces.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

class FrameHost;

// The binder of the frame host's binder map.
void PageNotificationHostBind(FrameHost* frame,
                              ipc::PendingReceiver<PageNotificationHost> receiver);

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_NOTIFICATION_HOST_IMPL_H_
