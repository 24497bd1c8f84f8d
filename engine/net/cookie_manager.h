// CookieManager: the network service's cookie interface of one storage partition, as the main
// process reaches it (the partition's GetCookieManagerForBrowserProcess()): the partition's cookie
// store (cookie_store.h) and the listeners that follow its changes.
//
// A listener is the remote end of a CookieChangeListener pipe (cookie_change_listener.h); the
// manager sends it every change of the store. When the network service restarts, every listener's
// pipe disconnects (engine/net/testing/cookie_manager_testing.h makes that happen), and whoever
// listened registers again.
//
// TODO: listeners for the cookies of one URL (and name), and the asynchronous answers of the
// network service's own interface, once a network service runs on a thread of its own.
//
// Ownership: the storage partition owns its manager; the manager owns its store and the remote
// ends of its listeners. Threading: UI thread (the listeners' remotes are bound there).
#ifndef ENGINE_NET_COOKIE_MANAGER_H_
#define ENGINE_NET_COOKIE_MANAGER_H_

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/remote.h"
#include "engine/net/canonical_cookie.h"
#include "engine/net/cookie_change_listener.h"
#include "engine/net/cookie_store.h"

namespace net {

class CookieManager {
 public:
  // `persistence`: where the store keeps its cookies between runs (cookie_store.h).
  explicit CookieManager(CookieStore::Clock clock = &base::Time::Now,
                         std::optional<CookieStore::Persistence> persistence = std::nullopt);
  CookieManager(const CookieManager&) = delete;
  CookieManager& operator=(const CookieManager&) = delete;
  ~CookieManager();

  // The store's operations (cookie_store.h).
  bool SetCanonicalCookie(CanonicalCookie cookie);
  bool DeleteCanonicalCookie(const CanonicalCookie& cookie);
  int DeleteAll();
  std::vector<CanonicalCookie> GetAllCookies();
  std::string GetCookieLineForRequest(const url::Url& url, SameSiteContext context);
  void FlushCookieStore();

  // Sends `listener` every later change of the partition's cookies, until its pipe closes. An
  // end that is not valid is dropped.
  void AddGlobalChangeListener(ipc::PendingRemote<CookieChangeListener> listener);

 private:
  friend class CookieManagerTesting;
  using ListenerList = std::list<ipc::Remote<CookieChangeListener>>;

  void DispatchChange(const CookieChangeInfo& change);
  void RemoveListener(ListenerList::iterator listener);
  // What a restart of the network service does to the listeners: every pipe closes.
  void DisconnectAllListeners();

  CookieStore store_;
  ListenerList listeners_;
  base::CallbackListSubscription store_subscription_;
  base::WeakPtrFactory<CookieManager> weak_factory_{this};
};

}  // namespace net

#endif  // ENGINE_NET_COOKIE_MANAGER_H_
