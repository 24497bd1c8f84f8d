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
// A store holds at most kMaxCookiesPerDomain cookies of one domain (the registrable domain, or
// the host where there is none) and kMaxCookies in all. A cookie that goes past a limit evicts
// (kEvicted) a batch of the others, least recently used first, and cookies that are not Secure
// before any Secure one: a page over http: cannot push an https: site's cookies out by setting its
// own. The cookie that was set is never among them.
//
// Ownership: the partition's cookie manager owns its store. Threading: one sequence.
#ifndef ENGINE_NET_COOKIE_STORE_H_
#define ENGINE_NET_COOKIE_STORE_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback_list.h"
#include "engine/base/file_path.h"
#include "engine/base/time.h"
#include "engine/base/weak_ptr.h"
#include "engine/net/canonical_cookie.h"
#include "engine/net/cookie_database.h"
#include "engine/net/cookie_lines.h"
#include "engine/url/url.h"

namespace net {

class CookieStore {
 public:
  static constexpr size_t kMaxCookiesPerDomain = 180;
  // How many go when one domain passes its limit.
  static constexpr size_t kDomainPurgeCookies = 30;
  static constexpr size_t kMaxCookies = 3000;
  // How many go when the store passes its limit.
  static constexpr size_t kPurgeCookies = 300;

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

  // Stores `cookie`, replacing the equivalent one, and evicts what goes past a limit (see the file
  // comment). A null creation time becomes the current time, a null last-access time the creation
  // time. False, and nothing changes, for a cookie without a name and value or without a domain.
  bool SetCanonicalCookie(CanonicalCookie cookie);
  // Deletes the cookie equivalent to `cookie`; false when none is stored.
  bool DeleteCanonicalCookie(const CanonicalCookie& cookie);
  // Deletes every cookie; answers how many.
  int DeleteAll();
  // The cookies that have not expired, in the order they were set.
  std::vector<CanonicalCookie> GetAllCookies();
  // The Cookie line a request to `url` in `context` carries (CookieLineFor, cookie_lines.h); the
  // cookies it carries count as used now.
  std::string GetCookieLineForRequest(const url::Url& url, SameSiteContext context);

  // Writes a change not yet written now, instead of in its task.
  void Flush();

  // Runs `callback` after every change, until the answer is destroyed.
  [[nodiscard]] base::CallbackListSubscription AddChangeCallback(
      ChangeCallbackList::CallbackType callback);

 private:
  void RemoveExpired();
  // Evicts cookies other than `kept` while the domain of `kept`, or the store, is past its limit.
  void EvictOverLimits(const CanonicalCookie& kept);
  // Evicts `count` of the cookies that `in_scope` picks, never `kept`: the least recently used
  // first, those that are not Secure before any that is.
  void Evict(size_t count,
             const CanonicalCookie& kept,
             const std::function<bool(const CanonicalCookie&)>& in_scope);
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
