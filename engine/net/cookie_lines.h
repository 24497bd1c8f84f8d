// The cookies of HTTP messages: a response's Set-Cookie line made into a cookie for its URL, and
// the Cookie line a request to a URL carries.
//
// A line is refused whole (no cookie at all) rather than stored half-understood: no "=" or an
// empty name, a control character, a name and value over 4096 bytes, a Domain attribute the
// URL's host is not inside, a Domain that is a public suffix ("co.uk", "com": every site under it
// would share the cookie; registry_controlled_domain.h) other than the host itself, a Domain of
// another IP address, Secure from a URL that is not https:, SameSite=None without Secure (a
// cookie sent on every cross-site request must at least never travel in the clear), a name that
// begins "__Secure-" without Secure, or "__Host-" without Secure, with a Domain or with a Path
// other than "/" (the prefixes, in any case, are the site's promise that no other host or
// insecure page could have set the cookie). Attributes
// the line does not understand are ignored, as an Expires date that cannot be read is (the
// cookie lasts for the session). Hosts and domains are matched, and a cookie's domain kept, in
// their ASCII form (idn.h), so a Unicode Domain and its "xn--" form are one.
//
// A request carries a cookie by its SameSite mode and the request's same-site context
// (ComputeSameSiteContext): Strict only on a same-site request, Lax (and a cookie that names no
// mode) also on a top-level navigation with a safe method, None on every request.
//
// A response sets a cookie by the same modes, in the response's context
// (ComputeSameSiteContextForResponse): a cross-site response (a sub-resource or a frame of another
// site's page) may set only SameSite=None cookies, so that another site cannot plant a cookie
// that this site's own requests then trust. A top-level navigation counts as kLax at least,
// whatever its method: it is the user going to the site, and the site setting up its own state
// there (a login's answer to a cross-site form's POST) is what the Lax and Strict modes are for.
//
// Threading: pure functions; any thread.
#ifndef ENGINE_NET_COOKIE_LINES_H_
#define ENGINE_NET_COOKIE_LINES_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/net/canonical_cookie.h"
#include "engine/url/url.h"

namespace net {

inline constexpr std::string_view kCookieHeader = "Cookie";
inline constexpr std::string_view kSetCookieHeader = "Set-Cookie";

// How a request stands to the site of the page it is made for, from the least to the most that
// it may carry.
enum class SameSiteContext {
  // Cross-site, or a top-level navigation with an unsafe method (a cross-site form's POST).
  kCrossSite,
  // A cross-site top-level navigation with a safe method (GET, HEAD, OPTIONS, TRACE).
  kLax,
  // The request, its page's top frame and whoever asked are all the same site.
  kStrict,
};

// The context of a request to `url` for a page whose top frame is at `site_for_cookies` (an
// invalid URL stands for the request's own: a request of no page), asked by `initiator` (none:
// the user or the application asked, not a document), with `method`; `top_level_navigation` for
// a navigation of a top frame.
SameSiteContext ComputeSameSiteContext(const url::Url& url,
                                       const url::Url& site_for_cookies,
                                       const std::optional<url::Origin>& initiator,
                                       bool top_level_navigation,
                                       std::string_view method);

// The context a response to the request is in when it sets cookies: as ComputeSameSiteContext's,
// except that a top-level navigation is never kCrossSite (see the file comment).
SameSiteContext ComputeSameSiteContextForResponse(const url::Url& url,
                                                  const url::Url& site_for_cookies,
                                                  const std::optional<url::Origin>& initiator,
                                                  bool top_level_navigation);

// Whether a response in `context` may set `cookie` by its SameSite mode: Strict and Lax ones (and
// one that names no mode, treated as Lax) only outside kCrossSite, None ones in every context.
bool IsCookieSetPermitted(const CanonicalCookie& cookie, SameSiteContext context);

// The cookie a response from `url` sets with `line` (a Set-Cookie value), created at `now`; none
// for a line that is refused (see the file comment). A cookie whose Max-Age is 0 or less (however
// many digits it has) comes back already expired, so that storing it deletes the one it replaces;
// none lasts longer than 400 days from `now`, whatever its Max-Age or Expires says.
std::optional<CanonicalCookie> ParseSetCookieLine(const url::Url& url,
                                                  std::string_view line,
                                                  base::Time now);

// Whether a request to `url` at `now`, in `context`, carries `cookie`: its domain and path match,
// it has not expired, a secure cookie goes only over https:, and its SameSite mode allows the
// context (see the file comment). HttpOnly cookies go too: only scripts are kept from them.
bool IsCookieSentTo(const CanonicalCookie& cookie,
                    const url::Url& url,
                    base::Time now,
                    SameSiteContext context);

// The Cookie line for `url` out of `cookies`: the ones sent to it, longest path first (then the
// earliest made), as "name=value; name=value"; empty when none is sent.
std::string CookieLineFor(const std::vector<CanonicalCookie>& cookies,
                          const url::Url& url,
                          base::Time now,
                          SameSiteContext context);

// Why a cookie handed to the manager whole (not in a Set-Cookie line) is refused, in the engine's
// numbering.
enum class CookieExclusionReason : int32_t {
  // Secure, for a URL that is not https:.
  kSecureOnly = 1,
  // A domain the URL's host is not inside, or a public suffix other than the host.
  kDomainMismatch = 2,
  // No cookie could be made, for none of the reasons below (an empty name, one too large,
  // SameSite=None without Secure).
  kFailureToStore = 10,
  // A "__Secure-" or "__Host-" name whose cookie breaks the prefix's promise.
  kInvalidPrefix = 11,
  // A URL that is not a valid http: or https: URL with a host.
  kInvalidUrl = 14,
  // A control character in any text, '=' or ';' in the name, ';' in the value or path.
  kDisallowedCharacter = 15,
};

// The reasons a cookie was refused; none: it is included.
struct CookieInclusionStatus {
  bool IsInclude() const { return reasons.empty(); }
  bool HasReason(CookieExclusionReason reason) const { return reasons.contains(reason); }
  void Add(CookieExclusionReason reason) { reasons.insert(reason); }

  std::set<CookieExclusionReason> reasons;
};

// What an application gives of a cookie to set.
struct SanitizedCookieFields {
  std::string name;
  std::string value;
  // Empty: a cookie of the URL's host alone; a leading '.' is dropped.
  std::string domain;
  // Empty or not starting with '/': the folder of the URL's path.
  std::string path;
  // Null: `now`.
  base::Time creation_time;
  // Null: a session cookie.
  base::Time expiry_time;
  // Null: the creation time.
  base::Time last_access_time;
  bool secure = false;
  bool http_only = false;
  CookieSameSite same_site = CookieSameSite::kLaxMode;
};

// The cookie `fields` make for `url` at `now`, checked by the rules Set-Cookie lines follow
// (ParseSetCookieLine: the domain, the prefixes, Secure only from https:, SameSite=None only with
// Secure, no cookie past 400 days from `now`); none, with the reasons added to `status`, for one
// that is refused.
std::optional<CanonicalCookie> CreateSanitizedCookie(const url::Url& url,
                                                     const SanitizedCookieFields& fields,
                                                     base::Time now,
                                                     CookieInclusionStatus* status);

}  // namespace net

#endif  // ENGINE_NET_COOKIE_LINES_H_
