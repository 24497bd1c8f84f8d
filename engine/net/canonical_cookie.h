// CanonicalCookie: one cookie as the network service keeps it, and CookieChangeInfo: one change
// of a cookie store, with its cause.
//
// A cookie is known by its name, domain and path: setting a cookie with the same three replaces
// the one stored. A cookie without an expiry time is a session cookie (it never expires while
// the store lives).
//
// Threading: plain values, usable on any thread.
#ifndef ENGINE_NET_CANONICAL_COOKIE_H_
#define ENGINE_NET_CANONICAL_COOKIE_H_

#include <cstdint>
#include <string>
#include <tuple>

#include "engine/base/time.h"

namespace net {

// The engine's numbering.
enum class CookieSameSite : int32_t {
  kUnspecified = -1,
  kNoRestriction = 0,
  kLaxMode = 1,
  kStrictMode = 2,
};

struct CanonicalCookie {
  // Whether `other` is the same cookie (the one it would replace).
  bool IsEquivalent(const CanonicalCookie& other) const {
    return std::tie(name, domain, path) == std::tie(other.name, other.domain, other.path);
  }
  bool IsPersistent() const { return !expiry_time.is_null(); }
  bool IsExpired(base::Time now) const { return IsPersistent() && expiry_time <= now; }

  friend bool operator==(const CanonicalCookie&, const CanonicalCookie&) = default;

  std::string name;
  std::string value;
  // A leading '.' marks a domain cookie (sent to sub-domains too); otherwise a host cookie.
  std::string domain;
  std::string path = "/";
  base::Time creation_time;
  // Null: a session cookie.
  base::Time expiry_time;
  // When a request last carried it (its creation until then); the store evicts the cookies used
  // least recently first.
  base::Time last_access_time;
  bool secure = false;
  bool http_only = false;
  CookieSameSite same_site = CookieSameSite::kUnspecified;
};

// Why a cookie changed (the engine's numbering). Only kInserted adds a cookie; every other cause
// removes the one named in the change.
enum class CookieChangeCause : int32_t {
  // Set, where no equivalent cookie was stored.
  kInserted = 0,
  // Deleted on request.
  kExplicit = 1,
  // Deleted for a reason the store does not know.
  kUnknownDeletion = 2,
  // Replaced by an equivalent cookie (whose own change, kInserted, follows).
  kOverwrite = 3,
  // Its expiry time passed.
  kExpired = 4,
  // Removed to make room (the store's limits).
  kEvicted = 5,
  // Deleted by setting an equivalent cookie that has already expired.
  kExpiredOverwrite = 6,
};

struct CookieChangeInfo {
  CanonicalCookie cookie;
  CookieChangeCause cause = CookieChangeCause::kInserted;
};

}  // namespace net

#endif  // ENGINE_NET_CANONICAL_COOKIE_H_
