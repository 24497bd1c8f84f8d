// CookieStore: the network service's cookies of one storage partition, in memory, and the
// changes made to them.
//
// Every change is reported to the store's change callbacks after it is made, with its cause:
// setting a cookie reports the equivalent one it replaces (kOverwrite) before the new one
// (kInserted); setting a cookie that has already expired removes the equivalent one
// (kExpiredOverwrite) and stores nothing; deleting reports kExplicit; a cookie whose expiry time
// has passed leaves the store (kExpired) the next time the store is read or changed.
//
// A store with a database (Persistence) starts with the database's cookies and writes its
// cookies back, in one transaction, after every change: in a task of its own when the sequence
// has a task runner, so that a response's many Set-Cookie lines cost one write, at once
// otherwise, and when the store is flushed or destroyed. Session cookies are never written unless
// the store keeps them too: they end with the run, as the user expects of a cookie without an
// expiry time.
//
// TODO: the limits per domain and in total that evict cookies (kEvicted).
//
// Ownership: the partition's cookie manager owns its store. Threading: one sequence.
#ifndef ENGINE_NET_COOKIE_STORE_H_
#define ENGINE_NET_COOKIE_STORE_H_

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/callback_list.h"
#include "engine/base/file_path.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/net/canonical_cookie.h"
#include "engine/net/cookie_database.h"

namespace net {

class CookieStore {
 public:
  using Clock = std::function<base::Time()>;
  using ChangeCallbackList = base::RepeatingCallbackList<void(const CookieChangeInfo&)>;

  // Where a store keeps its cookies between runs.
  struct Persistence {
    // The database's file (see CookieDatabase).
    base::FilePath file;
    // Session cookies are written too (a context that restores the last run's session).
    bool keep_session_cookies = false;
    // The values are written encrypted (see CookieDatabase).
    bool encrypt_values = false;
  };

  // `clock` tells the current time (the system's by default); without `persistence` the cookies
  // live in memory only.
  explicit CookieStore(Clock clock = &base::Time::Now,
                       std::optional<Persistence> persistence = std::nullopt);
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

  // Writes a change not yet written now, instead of in its task.
  void Flush();

  // Runs `callback` after every change, until the answer is destroyed.
  [[nodiscard]] base::CallbackListSubscription AddChangeCallback(
      ChangeCallbackList::CallbackType callback);

 private:
  void RemoveExpired();
  void Report(const CanonicalCookie& cookie, CookieChangeCause cause);
  void ScheduleSave();
  void SaveIfChanged();

  const Clock clock_;
  std::vector<CanonicalCookie> cookies_;
  ChangeCallbackList change_callbacks_;

  std::unique_ptr<CookieDatabase> database_;
  bool keep_session_cookies_ = false;
  bool unsaved_change_ = false;
  bool save_posted_ = false;
  base::WeakPtrFactory<CookieStore> weak_factory_{this};
};

}  // namespace net

#endif  // ENGINE_NET_COOKIE_STORE_H_
