// NotificationEventDispatcher: the process-wide router of what became of page notifications. The
// engine registers each notification's listener (the document's end, page_notification_
// interfaces.h) under the notification's id; the embedder's notification service dispatches
// shown, clicked and closed by id, and the dispatcher tells the listener. A close ends the
// registration; an id without a listener (a document that went, an id closed before) is ignored.
// A listener whose pipe closes is forgotten.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_NOTIFICATION_EVENT_DISPATCHER_H_
#define ENGINE_CONTENT_NOTIFICATION_EVENT_DISPATCHER_H_

#include <map>
#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/content/page_notification_interfaces.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/remote.h"

namespace content {

class NotificationEventDispatcher {
 public:
  // How the dispatched event was delivered: true when a listener heard it.
  using DispatchDone = base::OnceCallback<void(bool delivered)>;

  static NotificationEventDispatcher* GetInstance();

  // Replaces a listener registered under `id` before, which hears nothing more.
  void RegisterPageNotificationListener(const std::string& id,
                                        ipc::PendingRemote<PageNotificationListener> listener);
  bool HasListener(const std::string& id) const { return listeners_.count(id) != 0; }

  void DispatchPageNotificationShown(const std::string& id);
  void DispatchPageNotificationClicked(const std::string& id, DispatchDone done);
  void DispatchPageNotificationClosed(const std::string& id, DispatchDone done);

 private:
  NotificationEventDispatcher() = default;
  PageNotificationListener* Find(const std::string& id);

  // Each remote behind a unique pointer: the disconnect handler finds it by address.
  std::map<std::string, std::unique_ptr<ipc::Remote<PageNotificationListener>>> listeners_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_NOTIFICATION_EVENT_DISPATCHER_H_
