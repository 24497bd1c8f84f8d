/*
 * Keeps one remote per notification id and turns each dispatched event into a call on the matching
 * listener. Shown, clicked and closed all look the listener up through Find, while registration, a
 * close and a disconnect change the shared map.
 */
#include "engine/content/notification_event_dispatcher.h"

#include <utility>

namespace content {

NotificationEventDispatcher* NotificationEventDispatcher::GetInstance() {
  // Allocated on first use and never deleted, so the raw this bound into disconnect handlers stays
  // valid.
  static NotificationEventDispatcher* dispatcher = new NotificationEventDispatcher;
  return dispatcher;
}

void NotificationEventDispatcher::RegisterPageNotificationListener(
    const std::string& id,
    ipc::PendingRemote<PageNotificationListener> listener) {
  auto remote = std::make_unique<ipc::Remote<PageNotificationListener>>();
  remote->Bind(std::move(listener));
  ipc::Remote<PageNotificationListener>* bound = remote.get();
  remote->set_disconnect_handler(base::BindOnce(
      [](NotificationEventDispatcher* dispatcher, std::string id,
         ipc::Remote<PageNotificationListener>* bound) {
        auto it = dispatcher->listeners_.find(id);
        // The address check limits the erase to the remote this handler was set on; a newer one
        // under the same id stays.
        if (it != dispatcher->listeners_.end() && it->second.get() == bound)
          dispatcher->listeners_.erase(it);
      },
      this, id, bound));
  listeners_[id] = std::move(remote);
}

void NotificationEventDispatcher::DispatchPageNotificationShown(const std::string& id) {
  if (PageNotificationListener* listener = Find(id))
    listener->OnShow();
}

void NotificationEventDispatcher::DispatchPageNotificationClicked(const std::string& id,
                                                                  DispatchDone done) {
  PageNotificationListener* listener = Find(id);
  if (listener)
    listener->OnClick();
  std::move(done).Run(listener != nullptr);
}

void NotificationEventDispatcher::DispatchPageNotificationClosed(const std::string& id,
                                                                 DispatchDone done) {
  PageNotificationListener* listener = Find(id);
  if (listener) {
    listener->OnClose();
    listeners_.erase(id);
  }
  // After the erase the pointer serves only as a delivered flag; it must not be dereferenced here.
  std::move(done).Run(listener != nullptr);
}

PageNotificationListener* NotificationEventDispatcher::Find(const std::string& id) {
  auto it = listeners_.find(id);
  // An entry can still be in the map with its pipe already down, so it counts as absent here
  // although HasListener reports it.
  if (it == listeners_.end() || !it->second->is_connected())
    return nullptr;
  return it->second->get();
}

}  // namespace content
