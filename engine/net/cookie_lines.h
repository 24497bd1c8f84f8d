// The cookies of HTTP messages: a response's Set-Cookie line made into a cookie for its URL, and
// the Cookie line a request to a URL carries.
//
// A line is refused whole (no cookie at all) rather than stored half-understood: no "=" or an
// empty name, a control character, a name and value over 4096 bytes, a Domain attribute the
// URL's host is not inside, a Domain of a single label (a top-level name) or of another IP
// address, or Secure from a URL that is not https:. Attributes the line does not understand are
// ignored, as an Expires date that cannot be read is (the cookie lasts for the session).
//
// TODO: the public suffix list, so that a Domain attribute naming a registry ("co.uk") is
// refused too; SameSite's rules for cross-site requests.
//
// Threading: pure functions; any thread.
#ifndef ENGINE_NET_COOKIE_LINES_H_
#define ENGINE_NET_COOKIE_LINES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/time.h"
#include "engine/net/canonical_cookie.h"
#include "engine/url/url.h"

namespace net {

inline constexpr std::string_view kCookieHeader = "Cookie";
inline constexpr std::string_view kSetCookieHeader = "Set-Cookie";

// The cookie a response from `url` sets with `line` (a Set-Cookie value), created at `now`; none
// for a line that is refused (see the file comment). A cookie whose Max-Age is 0 or less comes
// back already expired, so that storing it deletes the one it replaces.
std::optional<CanonicalCookie> ParseSetCookieLine(const url::Url& url,
                                                  std::string_view line,
                                                  base::Time now);

// Whether a request to `url` at `now` carries `cookie`: its domain and path match, it has not
// expired, and a secure cookie goes only over https:. HttpOnly cookies go too: only scripts are
// kept from them.
bool IsCookieSentTo(const CanonicalCookie& cookie, const url::Url& url, base::Time now);

// The Cookie line for `url` out of `cookies`: the ones sent to it, longest path first (then the
// earliest made), as "name=value; name=value"; empty when none is sent.
std::string CookieLineFor(const std::vector<CanonicalCookie>& cookies,
                          const url::Url& url,
                          base::Time now);

}  // namespace net

#endif  // ENGINE_NET_COOKIE_LINES_H_
