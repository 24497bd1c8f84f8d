// CookieStore: the network service's cookies of one storage partition, in memory, and the
// changes made to them.
//
// Every change is reported to the store's change callbacks after it is made, with its cause:
// setting a cookie reports the equivalent one it replaces (kOverwrite) before the new one
// (kInserted); setting a cookie that has already expired removes the equivalent one
// (kExpiredOverwrite) and stores nothing; deleting reports kExplicit; a cookie whose expiry time
// has passed leaves the store (kExpired) the next time the store is read or changed.
//
// TODO: persistence of the non-session cookies of an on-disk partition (SQLite), and the limits
// per domain and in total that evict cookies (kEvicted).
//
// Ownership: the partition's cookie manager owns its store. Threading: one sequence.
#ifndef ENGINE_NET_COOKIE_STORE_H_
#define ENGINE_NET_COOKIE_STORE_H_

#include <functional>
#include <vector>

#include "engine/base/callback_list.h"
#include "engine/base/time.h"
#include "engine/net/canonical_cookie.h"

namespace net {

class CookieStore {
 public:
  using Clock = std::function<base::Time()>;
  using ChangeCallbackList = base::RepeatingCallbackList<void(const CookieChangeInfo&)>;

  // `clock` tells the current time (the system's by default).
  explicit CookieStore(Clock clock = &base::Time::Now);
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;
  ~CookieStore();

  // Stores `cookie`, replacing the equivalent one (see the file comment). A null creation time
  // becomes the current time. False, and nothing changes, for a cookie without a name and value
  // or without a domain.
  bool SetCanonicalCookie(CanonicalCookie cookie);
  // Deletes the cookie equivalent to `cookie`; false when none is stored.
  bool DeleteCanonicalCookie(const CanonicalCookie& cookie);
  // Deletes every cookie; answers how many.
  int DeleteAll();
  // The cookies that have not expired, in the order they were set.
  std::vector<CanonicalCookie> GetAllCookies();

  // Runs `callback` after every change, until the answer is destroyed.
  [[nodiscard]] base::CallbackListSubscription AddChangeCallback(
      ChangeCallbackList::CallbackType callback);

 private:
  void RemoveExpired();
  void Report(const CanonicalCookie& cookie, CookieChangeCause cause);

  const Clock clock_;
  std::vector<CanonicalCookie> cookies_;
  ChangeCallbackList change_callbacks_;
};

}  // namespace net

#endif  // ENGINE_NET_COOKIE_STORE_H_
