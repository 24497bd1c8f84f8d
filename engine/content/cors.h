// The cross-origin rules a page's own requests (fetch(), XMLHttpRequest) are held to in the
// main process: which requests go without asking the server first (CORS-safelisted methods and
// headers), what a preflight asks and what its answer allows, and which responses, and which of
// their headers, the page may read.
//
// Threading: any thread; the functions keep no state.
#ifndef ENGINE_CONTENT_CORS_H_
#define ENGINE_CONTENT_CORS_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/time.h"

namespace content::cors {

using HeaderList = std::vector<std::pair<std::string, std::string>>;
// A response's headers by the name it sent (net's ResponseHead).
using ResponseHeaders = std::map<std::string, std::string>;

inline constexpr char kOriginHeader[] = "Origin";
inline constexpr char kAccessControlRequestMethod[] = "Access-Control-Request-Method";
inline constexpr char kAccessControlRequestHeaders[] = "Access-Control-Request-Headers";

// GET, HEAD and POST: what a request may use without a preflight (and all a no-cors one may).
bool IsSafelistedMethod(std::string_view method);
// A header a request may carry without a preflight: Accept, Accept-Language and
// Content-Language of safe bytes, a Content-Type of a form's or plain text's type, a single
// bytes Range; none of more than 128 bytes.
bool IsSafelistedRequestHeader(std::string_view name, std::string_view value);
// The lower-case names of `headers` that are not safelisted, sorted, each once: what a
// preflight's Access-Control-Request-Headers lists.
std::vector<std::string> UnsafeRequestHeaderNames(const HeaderList& headers);
// Headers a page never sets (its engine does: Host, Cookie, Origin, Sec-*, Proxy-*, …), and
// the method overrides that would name a forbidden method.
bool IsForbiddenRequestHeader(std::string_view name, std::string_view value);
// CONNECT, TRACE and TRACK, in any case.
bool IsForbiddenMethod(std::string_view method);

// Whether a response with `headers` lets a document of `origin` (serialised) read it:
// Access-Control-Allow-Origin names the origin, or is "*" for a request without credentials,
// and a credentialed request needs Access-Control-Allow-Credentials: true. Empty when it
// does, else the reason (for the page's console).
std::optional<std::string> CheckAccess(const ResponseHeaders& headers,
                                       std::string_view origin,
                                       bool with_credentials);

// What a page reads of a cross-origin response it may read: the safelisted response headers
// (Cache-Control, Content-Language, Content-Length, Content-Type, Expires, Last-Modified,
// Pragma) and those Access-Control-Expose-Headers names ("*" for all of them, without
// credentials); never Set-Cookie.
HeaderList ExposedResponseHeaders(const ResponseHeaders& headers, bool with_credentials);
// What a page reads of a response of its own origin: everything but Set-Cookie.
HeaderList SameOriginResponseHeaders(const ResponseHeaders& headers);

// A preflight's answer: the methods and headers it allows, for how long.
struct PreflightResult {
  // Upper-cased as sent; "*" allows any (without credentials).
  std::set<std::string> methods;
  // Lower-cased.
  std::set<std::string> headers;
  base::TimeDelta max_age;

  // Empty when `method` and `header_names` (lower-cased) are allowed, else the reason.
  std::optional<std::string> Allows(std::string_view method,
                                    const std::vector<std::string>& header_names,
                                    bool with_credentials) const;
};
// Reads a preflight response's Access-Control-Allow-Methods, -Allow-Headers and -Max-Age (5
// seconds when absent, at most two hours); empty when a list does not parse.
std::optional<PreflightResult> ParsePreflight(const ResponseHeaders& headers);

}  // namespace content::cors

#endif  // ENGINE_CONTENT_CORS_H_
