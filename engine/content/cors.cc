/*
 * Decides what a cross-origin request may send and what a page may read back. Before the request,
 * the safelist checks pick out the header names that need a preflight; ParsePreflight turns the
 * answer into a PreflightResult, and Allows then checks the method and those names against it.
 * After the response, CheckAccess decides whether it is readable at all, and
 * ExposedResponseHeaders filters what is shown. Checks that return an optional string use an empty
 * one for success and a console message for refusal.
 */
#include "engine/content/cors.h"

#include <algorithm>
#include <array>

#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

namespace content::cors {

namespace {

// Applies to the value alone, whatever the header: 128 bytes pass this test, 129 fail it.
constexpr size_t kMaxSafelistedValueBytes = 128;
// Stands when Access-Control-Max-Age is absent or is not an unsigned number.
constexpr base::TimeDelta kDefaultPreflightMaxAge = base::TimeDelta::FromSeconds(5);
// 7200 seconds; a longer age from the server is cut to this.
constexpr base::TimeDelta kLongestPreflightMaxAge = base::TimeDelta::FromSeconds(2 * 60 * 60);

// Header names and forbidden methods compare without regard to ASCII case, so "cookie" matches
// "Cookie".
bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
    return base::EqualsCaseInsensitiveASCII(value, name);
  });
}

// The map's own lookup is case-sensitive and would miss "access-control-allow-origin", hence the
// walk over all entries. If two keys differ only in case, the first in map order wins.
std::optional<std::string> FindHeader(const ResponseHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (base::EqualsCaseInsensitiveASCII(key, name))
      return value;
  }
  return std::nullopt;
}

// The bytes the standard calls CORS-unsafe request-header bytes.
bool HasUnsafeByte(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    // Where char is signed, a byte from 0x80 up would be negative and fall under the 0x20 test.
    // The cast keeps such bytes out of the control range, so they count as acceptable here.
    const unsigned char byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f ||
           std::string_view("\"():<>?@[\\]{}").find(c) != std::string_view::npos;
  });
}

bool IsLanguageValue(std::string_view value) {
  // An allowlist, unlike HasUnsafeByte: a byte not named here fails, including bytes outside
  // ASCII. An empty value passes, as all_of is true of an empty range.
  return std::all_of(value.begin(), value.end(), [](char c) {
    return base::IsAsciiAlpha(c) || base::IsAsciiDigit(c) ||
           std::string_view(" *,-.;=").find(c) != std::string_view::npos;
  });
}

// "bytes=N-" or "bytes=N-M" with N <= M.
bool IsSimpleRange(std::string_view value) {
  constexpr std::string_view kPrefix = "bytes=";
  if (!base::StartsWith(value, kPrefix))
    return false;
  value.remove_prefix(kPrefix.size());
  const size_t dash = value.find('-');
  // A dash in first place is a suffix range such as "bytes=-5", which has no start and is refused.
  if (dash == std::string_view::npos || dash == 0)
    return false;
  const std::string_view first = value.substr(0, dash);
  const std::string_view last = value.substr(dash + 1);
  auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return base::IsAsciiDigit(c); });
  };
  // Splitting at the first dash leaves anything further in `last`, so "bytes=0-1,3-4" gives
  // "1,3-4", whose comma fails the digit test. That is how multiple ranges are refused.
  if (!digits(first) || !digits(last))
    return false;
  if (last.empty())
    return true;
  uint64_t from = 0;
  uint64_t to = 0;
  // Compared as numbers, not text: "5-10" is in order although "10" sorts before "5".
  return base::StringToUint64(first, &from) && base::StringToUint64(last, &to) && from <= to;
}

// A comma-separated list of header names or methods: each a token.
std::optional<std::set<std::string>> ParseTokenList(const std::optional<std::string>& value,
                                                    bool lower_case) {
  std::set<std::string> items;
  // An absent header is an empty list, which is valid; nullopt is kept for a list that is
  // malformed.
  if (!value)
    return items;
  for (const std::string& item :
       base::SplitString(*value, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    const bool token = std::all_of(item.begin(), item.end(), [](char c) {
      return base::IsAsciiAlpha(c) || base::IsAsciiDigit(c) ||
             std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
    // One bad item rejects the whole list rather than being skipped, so "PUT, P(T" allows nothing.
    if (!token)
      return std::nullopt;
    // Header names are folded because they are looked up without regard to case; methods keep
    // their case because Allows compares them exactly.
    items.insert(lower_case ? base::ToLowerASCII(item) : item);
  }
  return items;
}

bool IsSafelistedResponseHeader(std::string_view name) {
  return IsOneOf(name, {"Cache-Control", "Content-Language", "Content-Length", "Content-Type",
                        "Expires", "Last-Modified", "Pragma"});
}

bool IsSetCookie(std::string_view name) {
  return IsOneOf(name, {"Set-Cookie", "Set-Cookie2"});
}

}  // namespace

bool IsSafelistedMethod(std::string_view method) {
  // Case matters here, unlike in IsForbiddenMethod: "get" is not safelisted.
  return method == "GET" || method == "HEAD" || method == "POST";
}

bool IsSafelistedRequestHeader(std::string_view name, std::string_view value) {
  // Comes before any name is looked at, so no header escapes the length limit.
  if (value.size() > kMaxSafelistedValueBytes)
    return false;
  if (base::EqualsCaseInsensitiveASCII(name, "Accept"))
    return !HasUnsafeByte(value);
  if (IsOneOf(name, {"Accept-Language", "Content-Language"}))
    return IsLanguageValue(value);
  if (base::EqualsCaseInsensitiveASCII(name, "Content-Type")) {
    // The whole value is tested, parameters included: a quoted boundary="x" makes a multipart type
    // need a preflight.
    if (HasUnsafeByte(value))
      return false;
    // With no ';' the find gives npos and substr takes the whole value. " Multipart/Form-Data ;
    // boundary=x" comes down to "multipart/form-data".
    const std::string essence =
        base::ToLowerASCII(base::TrimWhitespaceASCII(value.substr(0, value.find(';'))));
    return essence == "application/x-www-form-urlencoded" || essence == "multipart/form-data" ||
           essence == "text/plain";
  }
  if (base::EqualsCaseInsensitiveASCII(name, "Range"))
    return IsSimpleRange(value);
  // Any name not handled above needs a preflight, whatever its value.
  return false;
}

std::vector<std::string> UnsafeRequestHeaderNames(const HeaderList& headers) {
  // The set both sorts and removes duplicates after folding: "X-B", "x-a" and "X-A" become "x-a",
  // "x-b". PreflightResult::Allows expects its names in this form.
  std::set<std::string> names;
  for (const auto& [name, value] : headers) {
    if (!IsSafelistedRequestHeader(name, value))
      names.insert(base::ToLowerASCII(name));
  }
  return std::vector<std::string>(names.begin(), names.end());
}

bool IsForbiddenMethod(std::string_view method) {
  return IsOneOf(method, {"CONNECT", "TRACE", "TRACK"});
}

bool IsForbiddenRequestHeader(std::string_view name, std::string_view value) {
  if (IsOneOf(name, {"Accept-Charset",
                     "Accept-Encoding",
                     "Access-Control-Request-Headers",
                     "Access-Control-Request-Method",
                     "Connection",
                     "Content-Length",
                     "Cookie",
                     "Cookie2",
                     "Date",
                     "DNT",
                     "Expect",
                     "Host",
                     "Keep-Alive",
                     "Origin",
                     "Referer",
                     "Set-Cookie",
                     "TE",
                     "Trailer",
                     "Transfer-Encoding",
                     "Upgrade",
                     "Via"})) {
    return true;
  }
  if (base::StartsWith(name, "Proxy-", base::CompareCase::INSENSITIVE_ASCII) ||
      base::StartsWith(name, "Sec-", base::CompareCase::INSENSITIVE_ASCII)) {
    return true;
  }
  // These are refused only for what they carry: each comma-separated item is tested, so "get,
  // TRACE" is forbidden while "PUT" is not.
  if (IsOneOf(name, {"X-HTTP-Method", "X-HTTP-Method-Override", "X-Method-Override"})) {
    for (const std::string& method :
         base::SplitString(value, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_ALL)) {
      if (IsForbiddenMethod(method))
        return true;
    }
  }
  return false;
}

std::optional<std::string> CheckAccess(const ResponseHeaders& headers,
                                       std::string_view origin,
                                       bool with_credentials) {
  const std::optional<std::string> allowed = FindHeader(headers, "Access-Control-Allow-Origin");
  if (!allowed)
    return "No 'Access-Control-Allow-Origin' header is present on the requested resource.";
  // The wildcard is settled here either way, so Access-Control-Allow-Credentials is read only when
  // a specific origin was named.
  if (*allowed == "*") {
    if (with_credentials) {
      return "The value of the 'Access-Control-Allow-Origin' header in the response must not be "
             "the wildcard '*' when the request's credentials mode is 'include'.";
    }
    return std::nullopt;
  }
  if (*allowed != origin) {
    return "The 'Access-Control-Allow-Origin' header has a value '" + *allowed +
           "' that is not equal to the supplied origin.";
  }
  // value_or("") makes a missing header fail just as a wrong value does. The match is
  // case-sensitive, so "True" fails too.
  if (with_credentials &&
      FindHeader(headers, "Access-Control-Allow-Credentials").value_or("") != "true") {
    return "The value of the 'Access-Control-Allow-Credentials' header in the response is not "
           "'true', which it must be when the request's credentials mode is 'include'.";
  }
  return std::nullopt;
}

HeaderList ExposedResponseHeaders(const ResponseHeaders& headers, bool with_credentials) {
  // A malformed expose list counts as an empty one, leaving the page the safelisted headers
  // instead of refusing the response.
  const std::set<std::string> exposed =
      ParseTokenList(FindHeader(headers, "Access-Control-Expose-Headers"), /*lower_case=*/true)
          .value_or(std::set<std::string>());
  const bool all = !with_credentials && exposed.count("*");
  HeaderList list;
  for (const auto& [name, value] : headers) {
    // Tested before the exposure rules so that neither "*" nor an explicit mention in the expose
    // list can release a cookie header.
    if (IsSetCookie(name))
      continue;
    if (all || IsSafelistedResponseHeader(name) || exposed.count(base::ToLowerASCII(name)))
      list.emplace_back(name, value);
  }
  return list;
}

HeaderList SameOriginResponseHeaders(const ResponseHeaders& headers) {
  HeaderList list;
  for (const auto& [name, value] : headers) {
    if (!IsSetCookie(name))
      list.emplace_back(name, value);
  }
  return list;
}

std::optional<std::string> PreflightResult::Allows(std::string_view method,
                                                   const std::vector<std::string>& header_names,
                                                   bool with_credentials) const {
  const bool any_method = !with_credentials && methods.count("*");
  // A safelisted method passes even when the server did not list it: POST is allowed by a list of
  // "PUT, PATCH".
  if (!IsSafelistedMethod(method) && !any_method && !methods.count(std::string(method))) {
    return "Method " + std::string(method) +
           " is not allowed by Access-Control-Allow-Methods in preflight response.";
  }
  const bool any_header = !with_credentials && headers.count("*");
  // No safelist exemption is made for headers, so callers should pass only the names that needed
  // asking about. The first one not allowed supplies the reason.
  for (const std::string& name : header_names) {
    if (!any_header && !headers.count(name)) {
      return "Request header field " + name +
             " is not allowed by Access-Control-Allow-Headers in preflight response.";
    }
  }
  return std::nullopt;
}

std::optional<PreflightResult> ParsePreflight(const ResponseHeaders& headers) {
  std::optional<std::set<std::string>> methods =
      ParseTokenList(FindHeader(headers, "Access-Control-Allow-Methods"), /*lower_case=*/false);
  std::optional<std::set<std::string>> names =
      ParseTokenList(FindHeader(headers, "Access-Control-Allow-Headers"), /*lower_case=*/true);
  // Either malformed list voids the whole answer. Missing headers do not: they give empty sets,
  // which still permit the safelisted methods.
  if (!methods || !names)
    return std::nullopt;
  PreflightResult result;
  result.methods = std::move(*methods);
  result.headers = std::move(*names);
  result.max_age = kDefaultPreflightMaxAge;
  uint64_t seconds = 0;
  if (const std::optional<std::string> max_age = FindHeader(headers, "Access-Control-Max-Age");
      max_age && base::StringToUint64(base::TrimWhitespaceASCII(*max_age), &seconds)) {
    // The inner min caps the count at 2^30 before the cast and the conversion to a time, so a huge
    // number cannot overflow either. The outer one applies the limit: 600 stays 600, while 999999
    // becomes 7200.
    result.max_age = std::min(
        base::TimeDelta::FromSeconds(static_cast<int64_t>(std::min<uint64_t>(seconds, 1u << 30))),
        kLongestPreflightMaxAge);
  }
  return result;
}

}  // namespace content::cors
