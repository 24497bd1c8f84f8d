#include "engine/net/cookie_store.h"

#include <algorithm>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"

namespace net {

CookieStore::CookieStore(Clock clock, std::optional<Persistence> persistence)
    : clock_(std::move(clock)) {
  if (!persistence || persistence->file.empty())
    return;
  database_ =
      std::make_unique<CookieDatabase>(std::move(persistence->file), persistence->encrypt_values);
  keep_session_cookies_ = persistence->keep_session_cookies;
  cookies_ = database_->Load(clock_());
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
  RemoveExpired();
  const base::Time now = clock_();
  if (cookie.creation_time.is_null())
    cookie.creation_time = now;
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
  return true;
}

bool CookieStore::DeleteCanonicalCookie(const CanonicalCookie& cookie) {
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

base::CallbackListSubscription CookieStore::AddChangeCallback(
    ChangeCallbackList::CallbackType callback) {
  return change_callbacks_.Add(std::move(callback));
}

void CookieStore::RemoveExpired() {
  const base::Time now = clock_();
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

void CookieStore::Report(const CanonicalCookie& cookie, CookieChangeCause cause) {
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
  if (!base::SequencedTaskRunner::HasCurrentDefault())
    return SaveIfChanged();
  save_posted_ = true;
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&CookieStore::SaveIfChanged, weak_factory_.GetWeakPtr()));
}

void CookieStore::SaveIfChanged() {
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
