/*
 * Registers a receiver with the session's cookie manager and passes each change that arrives on it
 * to the callback list. The constructor makes the first registration; each disconnect resets the
 * receiver and runs the same step again.
 */
#include "src/browser/cookie_change_notifier.h"

#include <utility>

#include "engine/content/browser_context.h"
#include "engine/content/storage_partition.h"
#include "engine/net/cookie_manager.h"

namespace brindlex {

CookieChangeNotifier::CookieChangeNotifier(content::BrowserContext* session) : session_(session) {
  Subscribe();
}

CookieChangeNotifier::~CookieChangeNotifier() = default;

base::CallbackListSubscription CookieChangeNotifier::CookieChangeListenerAdd(
    ChangeCallback callback) {
  return callbacks_.Add(std::move(callback));
}

void CookieChangeNotifier::OnCookieChange(const net::CookieChangeInfo& change) {
  callbacks_.Notify(change);
}

void CookieChangeNotifier::Subscribe() {
  content::StoragePartition* partition =
      session_ ? session_->GetDefaultStoragePartition() : nullptr;
  net::CookieManager* manager =
      partition ? partition->GetCookieManagerForBrowserProcess() : nullptr;
  // Leaves the receiver unbound and without a disconnect handler, so nothing tries again later.
  if (!manager)
    return;
  manager->AddGlobalChangeListener(receiver_.BindNewPipeAndPassRemote());
  // The receiver is a member: the handler cannot outlive the notifier.
  receiver_.set_disconnect_handler(base::BindOnce(&CookieChangeNotifier::Disconnected, this));
}

void CookieChangeNotifier::Disconnected() {
  // Lets go of the dead pipe first, since Subscribe() binds the same receiver to a new one.
  receiver_.reset();
  Subscribe();
}

}  // namespace brindlex
