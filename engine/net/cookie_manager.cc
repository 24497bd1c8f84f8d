/*
 * Passes cookie operations straight to the store and relays the store's changes to listeners over
 * pipes. The constructor subscribes once; each change then reaches DispatchChange, which sends it
 * to every listener in the list. A listener leaves the list when its pipe disconnects.
 */
#include "engine/net/cookie_manager.h"

#include <utility>

#include "engine/base/callback.h"

namespace net {

CookieManager::CookieManager(CookieStore::Clock clock,
                             std::optional<CookieStore::Persistence> persistence)
    : store_(std::move(clock), std::move(persistence)) {
  store_subscription_ = store_.AddChangeCallback(
      base::BindRepeating(&CookieManager::DispatchChange, weak_factory_.GetWeakPtr()));
}

CookieManager::~CookieManager() = default;

bool CookieManager::SetCanonicalCookie(CanonicalCookie cookie) {
  return store_.SetCanonicalCookie(std::move(cookie));
}

bool CookieManager::DeleteCanonicalCookie(const CanonicalCookie& cookie) {
  return store_.DeleteCanonicalCookie(cookie);
}

int CookieManager::DeleteAll() {
  return store_.DeleteAll();
}

std::vector<CanonicalCookie> CookieManager::GetAllCookies() {
  return store_.GetAllCookies();
}

std::string CookieManager::GetCookieLineForRequest(const url::Url& url, SameSiteContext context) {
  return store_.GetCookieLineForRequest(url, context);
}

void CookieManager::FlushCookieStore() {
  store_.Flush();
}

void CookieManager::AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener> listener) {
  if (!listener.is_valid())
    return;
  auto it = listeners_.emplace(listeners_.end(), std::move(listener));
  // The handler keeps the iterator to erase its own entry later. That works because a std::list
  // iterator stays valid while other entries come and go; a vector would break it.
  it->set_disconnect_handler(
      base::BindOnce(&CookieManager::RemoveListener, weak_factory_.GetWeakPtr(), it));
}

void CookieManager::DispatchChange(const CookieChangeInfo& change) {
  for (ipc::Remote<CookieChangeListener>& listener : listeners_)
    listener->OnCookieChange(change);
}

void CookieManager::RemoveListener(ListenerList::iterator listener) {
  listeners_.erase(listener);
}

void CookieManager::DisconnectAllListeners() {
  // The subscription to the store stays, so listeners added afterwards still receive changes.
  listeners_.clear();
}

}  // namespace net
