/*
 * Holds the cookies in one vector, in the order they were set, and takes a change through the same
 * steps whatever its cause. Setting, deleting and reading first drop expired cookies; the vector
 * is then changed, and only afterwards does Report ask for a save and run the callbacks. Limits
 * are checked after an insertion, so eviction works on a list that already holds the new cookie.
 * Saves write the whole list, not a difference, and two flags tell whether a change is unwritten
 * and whether a task to write it is already queued.
 */
#include "engine/net/cookie_store.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/net/registry_controlled_domain.h"

namespace net {

namespace {

// What the per-domain limit counts by: the registrable domain of the cookie's host ("a.example"
// for ".www.a.example"), or the host itself where it has none (an address, a single label).
std::string_view HostOf(const CanonicalCookie& cookie) {
  std::string_view host = cookie.domain;
  if (!host.empty() && host.front() == '.')
    host.remove_prefix(1);
  return host;
}

std::string DomainKeyOf(const CanonicalCookie& cookie) {
  const std::string_view host = HostOf(cookie);
  std::string registrable = GetDomainAndRegistry(host);
  return registrable.empty() ? std::string(host) : registrable;
}

// Whether `cookie` counts against `key`'s limit. A registrable domain ends its hosts, so the
// suffix test spares the look-up for every cookie of another site.
bool HasDomainKey(const CanonicalCookie& cookie, std::string_view key) {
  const std::string_view host = HostOf(cookie);
  if (host == key)
    return true;
  if (host.size() <= key.size() || !host.ends_with(key) ||
      host[host.size() - key.size() - 1] != '.')
    return false;
  // Still needed when the key is a host without a registrable domain: a host below it may have one
  // of its own and then counts there.
  return DomainKeyOf(cookie) == key;
}

}  // namespace

CookieStore::CookieStore(Clock clock, std::optional<Persistence> persistence)
    : clock_(std::move(clock)) {
  if (!persistence || persistence->file.empty())
    return;
  database_ =
      std::make_unique<CookieDatabase>(std::move(persistence->file), persistence->encrypt_values);
  keep_session_cookies_ = persistence->keep_session_cookies;
  cookies_ = database_->Load(clock_());
  // The file may hold session cookies from a run that kept them; they are dropped here, before a
  // caller can read them.
  if (!keep_session_cookies_)
    std::erase_if(cookies_, [](const CanonicalCookie& cookie) { return !cookie.IsPersistent(); });
}

CookieStore::~CookieStore() {
  Flush();
}

void CookieStore::Flush() {
  SaveIfChanged();
}

bool CookieStore::SetCanonicalCookie(CanonicalCookie cookie) {
  if ((cookie.name.empty() && cookie.value.empty()) || cookie.domain.empty())
    return false;
  // After this, an equivalent cookie found below is a live one; a stale one has been reported as
  // expired, not as overwritten.
  RemoveExpired();
  const base::Time now = clock_();
  if (cookie.creation_time.is_null())
    cookie.creation_time = now;
  if (cookie.last_access_time.is_null())
    cookie.last_access_time = cookie.creation_time;
  auto existing = std::find_if(cookies_.begin(), cookies_.end(),
                               [&](const CanonicalCookie& c) { return c.IsEquivalent(cookie); });
  const bool expired = cookie.IsExpired(now);
  if (existing != cookies_.end()) {
    CanonicalCookie removed = std::move(*existing);
    cookies_.erase(existing);
    Report(removed, expired ? CookieChangeCause::kExpiredOverwrite : CookieChangeCause::kOverwrite);
  }
  if (expired)
    return true;
  cookies_.push_back(cookie);
  Report(cookie, CookieChangeCause::kInserted);
  EvictOverLimits(cookie);
  return true;
}

bool CookieStore::DeleteCanonicalCookie(const CanonicalCookie& cookie) {
  // An equivalent cookie that has expired is reported as such here, and the answer is then false.
  RemoveExpired();
  auto existing = std::find_if(cookies_.begin(), cookies_.end(),
                               [&](const CanonicalCookie& c) { return c.IsEquivalent(cookie); });
  if (existing == cookies_.end())
    return false;
  CanonicalCookie removed = std::move(*existing);
  cookies_.erase(existing);
  Report(removed, CookieChangeCause::kExplicit);
  return true;
}

int CookieStore::DeleteAll() {
  RemoveExpired();
  std::vector<CanonicalCookie> removed = std::move(cookies_);
  cookies_.clear();
  for (const CanonicalCookie& cookie : removed)
    Report(cookie, CookieChangeCause::kExplicit);
  return static_cast<int>(removed.size());
}

std::vector<CanonicalCookie> CookieStore::GetAllCookies() {
  RemoveExpired();
  return cookies_;
}

std::string CookieStore::GetCookieLineForRequest(const url::Url& url, SameSiteContext context) {
  RemoveExpired();
  const base::Time now = clock_();
  for (CanonicalCookie& cookie : cookies_) {
    if (IsCookieSentTo(cookie, url, now, context))
      cookie.last_access_time = now;
  }
  // An access alone is not worth a write: the time goes to disk with the next change.
  return CookieLineFor(cookies_, url, now, context);
}

base::CallbackListSubscription CookieStore::AddChangeCallback(
    ChangeCallbackList::CallbackType callback) {
  return change_callbacks_.Add(std::move(callback));
}

void CookieStore::RemoveExpired() {
  const base::Time now = clock_();
  // Reported only once the vector is settled: callbacks may call back into the store, and a save
  // made at once reads cookies_.
  std::vector<CanonicalCookie> expired;
  std::erase_if(cookies_, [&](CanonicalCookie& cookie) {
    if (!cookie.IsExpired(now))
      return false;
    expired.push_back(std::move(cookie));
    return true;
  });
  for (const CanonicalCookie& cookie : expired)
    Report(cookie, CookieChangeCause::kExpired);
}

void CookieStore::EvictOverLimits(const CanonicalCookie& kept) {
  const std::string domain = DomainKeyOf(kept);
  const auto same_domain = [&domain](const CanonicalCookie& cookie) {
    return HasDomainKey(cookie, domain);
  };
  const size_t in_domain =
      static_cast<size_t>(std::count_if(cookies_.begin(), cookies_.end(), same_domain));
  // Goes down to 150, not just to the limit, so that the next insertions need no eviction: 181
  // cookies give 181 - (180 - 30) = 31 to evict.
  if (in_domain > kMaxCookiesPerDomain)
    Evict(in_domain - (kMaxCookiesPerDomain - kDomainPurgeCookies), kept, same_domain);
  // Measured after the domain's eviction, which may already have brought the store below its
  // limit. 3001 cookies give 3001 - 2700 = 301 to evict.
  if (cookies_.size() > kMaxCookies)
    Evict(cookies_.size() - (kMaxCookies - kPurgeCookies), kept,
          [](const CanonicalCookie&) { return true; });
}

void CookieStore::Evict(size_t count,
                        const CanonicalCookie& kept,
                        const std::function<bool(const CanonicalCookie&)>& in_scope) {
  std::vector<const CanonicalCookie*> candidates;
  for (const CanonicalCookie& cookie : cookies_) {
    if (in_scope(cookie) && !cookie.IsEquivalent(kept))
      candidates.push_back(&cookie);
  }
  count = std::min(count, candidates.size());
  // Stable: of cookies used at the same time (one response's), the first set goes first.
  std::stable_sort(
      candidates.begin(), candidates.end(), [](const CanonicalCookie* a, const CanonicalCookie* b) {
        // false sorts before true, so every cookie that is not Secure precedes the Secure ones,
        // whatever their times.
        return std::tie(a->secure, a->last_access_time) < std::tie(b->secure, b->last_access_time);
      });
  // Copies, because the erase below shifts the elements that the candidates point to.
  std::vector<CanonicalCookie> evicted;
  for (size_t i = 0; i < count; ++i)
    evicted.push_back(*candidates[i]);
  std::erase_if(cookies_, [&](const CanonicalCookie& cookie) {
    return std::any_of(evicted.begin(), evicted.end(),
                       [&](const CanonicalCookie& gone) { return gone.IsEquivalent(cookie); });
  });
  for (const CanonicalCookie& cookie : evicted)
    Report(cookie, CookieChangeCause::kEvicted);
}

void CookieStore::Report(const CanonicalCookie& cookie, CookieChangeCause cause) {
  // A session cookie that is not kept leaves the file's content as it was. Where one replaces a
  // persistent cookie, the report of the removed one asks for the save.
  if (keep_session_cookies_ || cookie.IsPersistent())
    ScheduleSave();
  change_callbacks_.Notify(CookieChangeInfo{cookie, cause});
}

void CookieStore::ScheduleSave() {
  if (!database_)
    return;
  unsaved_change_ = true;
  if (save_posted_)
    return;
  // The save happens inside Report here, which is why cookies_ must be up to date before a change
  // is reported.
  if (!base::SequencedTaskRunner::HasCurrentDefault())
    return SaveIfChanged();
  save_posted_ = true;
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&CookieStore::SaveIfChanged, weak_factory_.GetWeakPtr()));
}

void CookieStore::SaveIfChanged() {
  // Flush can come here while a task is still queued. A later change then posts another; whichever
  // runs first writes, and the other finds nothing unsaved.
  save_posted_ = false;
  if (!database_ || !unsaved_change_)
    return;
  unsaved_change_ = false;
  std::vector<CanonicalCookie> kept;
  for (const CanonicalCookie& cookie : cookies_) {
    if (keep_session_cookies_ || cookie.IsPersistent())
      kept.push_back(cookie);
  }
  database_->Save(kept);
}

}  // namespace net
