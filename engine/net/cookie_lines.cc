#include "engine/net/cookie_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <limits>
#include <utility>

#include "engine/base/string_util.h"
#include "engine/net/idn.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/registry_controlled_domain.h"

namespace net {
namespace {

// What a single cookie may weigh, name and value together, before it is refused.
constexpr size_t kMaxCookieBytes = 4096;

// The longest a cookie may last from when it is set, whatever its Max-Age or Expires says.
constexpr int64_t kMaxCookieLifetimeSeconds = 400 * 24 * 60 * 60;

// The name prefixes that bind a cookie to a secure origin (and, for the host prefix, to the very
// host and the whole of its paths); matched in any case, so that no spelling slips past.
constexpr std::string_view kSecurePrefix = "__Secure-";
constexpr std::string_view kHostPrefix = "__Host-";

std::string_view Trim(std::string_view text) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_space(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A control character could end the Cookie line the cookie is later sent in.
bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// Whether `host` is `domain` or inside it.
bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain)
    return true;
  return !HostIsIPLiteral(host) && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// The folder of the URL's path, where a cookie without a Path lives.
std::string DefaultPath(const url::Url& url) {
  const std::string& path = url.path();
  const size_t last_slash = path.rfind('/');
  if (path.empty() || path.front() != '/' || last_slash == 0 || last_slash == std::string::npos)
    return "/";
  return path.substr(0, last_slash);
}

bool PathMatches(std::string_view request_path, std::string_view cookie_path) {
  if (request_path.empty())
    request_path = "/";
  // A cookie stored through the manager without a path lives at the root.
  if (cookie_path.empty())
    cookie_path = "/";
  if (request_path == cookie_path)
    return true;
  return request_path.starts_with(cookie_path) &&
         (cookie_path.back() == '/' || request_path[cookie_path.size()] == '/');
}

std::optional<int> ReadNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// An Expires date in the forms servers send ("Wed, 21 Oct 2026 07:28:00 GMT", with dashes or
// without the weekday too): the day, month, year and time are found among its words.
std::optional<base::Time> ParseCookieDate(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  std::optional<int> day, month, year, hour, minute, second;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(" ,-\t", start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty())
      continue;
    if (!hour && word.find(':') != std::string_view::npos) {
      const size_t first = word.find(':');
      const size_t second_colon = word.find(':', first + 1);
      hour = ReadNumber(word.substr(0, first));
      minute = ReadNumber(word.substr(first + 1, second_colon - first - 1));
      second =
          second_colon == std::string_view::npos ? 0 : ReadNumber(word.substr(second_colon + 1));
      continue;
    }
    if (!month && word.size() >= 3) {
      const std::string name = Lower(word.substr(0, 3));
      const auto found = std::find(kMonths.begin(), kMonths.end(), name);
      if (found != kMonths.end()) {
        month = static_cast<int>(found - kMonths.begin());
        continue;
      }
    }
    if (std::optional<int> number = ReadNumber(word)) {
      if (!day && word.size() <= 2)
        day = number;
      else if (!year)
        year = *number < 70 ? *number + 2000 : *number < 100 ? *number + 1900 : *number;
    }
  }
  if (!day || !month || !year || !hour || !minute || !second || *day < 1 || *day > 31 ||
      *year < 1601 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  std::tm parts{};
  parts.tm_year = *year - 1900;
  parts.tm_mon = *month;
  parts.tm_mday = *day;
  parts.tm_hour = *hour;
  parts.tm_min = *minute;
  parts.tm_sec = *second;
  return base::Time::FromSecondsSinceUnixEpoch(static_cast<double>(timegm(&parts)));
}

// A Max-Age value: digits, perhaps after a '-'. One too large to hold stands for the furthest
// time either way, so that a huge negative age still expires the cookie.
std::optional<int64_t> ParseMaxAge(std::string_view text) {
  int64_t seconds = 0;
  const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (at != text.data() + text.size())
    return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    return text.front() == '-' ? std::numeric_limits<int64_t>::min()
                               : std::numeric_limits<int64_t>::max();
  }
  if (error != std::errc())
    return std::nullopt;
  return seconds;
}

// The domain a cookie from `host` that names `domain` (ASCII, without a leading '.'; empty when it
// names none) is kept under: the host alone, or a '.' and the domain for one that its sub-domains
// share. None for a domain the host is not inside, or a public suffix other than the host itself.
std::optional<std::string> CookieDomainFor(const std::string& host, const std::string& domain) {
  if (domain.empty())
    return host;
  if (!DomainMatches(host, domain))
    return std::nullopt;
  if (domain == host) {
    // A host that is itself a public suffix keeps its cookie to itself.
    return HostIsIPLiteral(host) || IsPublicSuffix(host) ? host : "." + host;
  }
  if (IsPublicSuffix(domain))
    return std::nullopt;
  return "." + domain;
}

bool HasPrefixInAnyCase(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() &&
         base::EqualsCaseInsensitiveASCII(name.substr(0, prefix.size()), prefix);
}

// Whether a cookie named with a prefix keeps the promise its name makes: "__Secure-" ones are
// Secure (and so come from https:), "__Host-" ones are Secure, name no Domain and live at "/".
bool KeepsItsPrefix(const CanonicalCookie& cookie, bool names_domain) {
  if (HasPrefixInAnyCase(cookie.name, kSecurePrefix))
    return cookie.secure;
  if (HasPrefixInAnyCase(cookie.name, kHostPrefix))
    return cookie.secure && !names_domain && cookie.path == "/";
  return true;
}

}  // namespace

std::optional<CanonicalCookie> ParseSetCookieLine(const url::Url& url,
                                                  std::string_view line,
                                                  base::Time now) {
  if (!url.SchemeIsHTTPOrHTTPS() || url.host().empty() || HasControlCharacter(line))
    return std::nullopt;
  const size_t pair_end = line.find(';');
  const std::string_view pair = line.substr(0, pair_end);
  const size_t equals = pair.find('=');
  if (equals == std::string_view::npos)
    return std::nullopt;
  CanonicalCookie cookie;
  cookie.name = std::string(Trim(pair.substr(0, equals)));
  cookie.value = std::string(Trim(pair.substr(equals + 1)));
  if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > kMaxCookieBytes)
    return std::nullopt;

  const std::string host = ToASCIIHost(url.host());
  std::optional<std::string> domain;
  std::optional<std::string> path;
  std::optional<base::Time> expires;
  std::optional<int64_t> max_age;
  std::string_view rest = pair_end == std::string_view::npos ? "" : line.substr(pair_end + 1);
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view attribute = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
    const size_t attribute_equals = attribute.find('=');
    const std::string name = Lower(Trim(attribute.substr(0, attribute_equals)));
    const std::string_view value = attribute_equals == std::string_view::npos
                                       ? ""
                                       : Trim(attribute.substr(attribute_equals + 1));
    if (name == "domain") {
      std::string_view bare = value;
      if (!bare.empty() && bare.front() == '.')
        bare.remove_prefix(1);
      domain = ToASCIIHost(bare);
    } else if (name == "path") {
      path = std::string(value);
    } else if (name == "expires") {
      expires = ParseCookieDate(value);
    } else if (name == "max-age") {
      if (std::optional<int64_t> seconds = ParseMaxAge(value))
        max_age = seconds;
    } else if (name == "secure") {
      cookie.secure = true;
    } else if (name == "httponly") {
      cookie.http_only = true;
    } else if (name == "samesite") {
      const std::string mode = Lower(value);
      cookie.same_site = mode == "strict" ? CookieSameSite::kStrictMode
                         : mode == "lax"  ? CookieSameSite::kLaxMode
                         : mode == "none" ? CookieSameSite::kNoRestriction
                                          : CookieSameSite::kUnspecified;
    }
  }

  // A page over http: must not set what only https: pages may read.
  if (cookie.secure && !url.SchemeIs(url::kHttpsScheme))
    return std::nullopt;
  if (cookie.same_site == CookieSameSite::kNoRestriction && !cookie.secure)
    return std::nullopt;
  std::optional<std::string> cookie_domain = CookieDomainFor(host, domain.value_or(""));
  if (!cookie_domain)
    return std::nullopt;
  cookie.domain = std::move(*cookie_domain);
  cookie.path = path && !path->empty() && path->front() == '/' ? *path : DefaultPath(url);
  if (!KeepsItsPrefix(cookie, domain && !domain->empty()))
    return std::nullopt;
  cookie.creation_time = now;
  const base::Time latest = now + base::Seconds(kMaxCookieLifetimeSeconds);
  if (max_age) {
    // The earliest time there is: the cookie is gone on arrival.
    cookie.expiry_time = *max_age <= 0                           ? base::Time::UnixEpoch()
                         : *max_age >= kMaxCookieLifetimeSeconds ? latest
                                                                 : now + base::Seconds(*max_age);
  } else if (expires) {
    cookie.expiry_time = std::min(*expires, latest);
  }
  return cookie;
}

SameSiteContext ComputeSameSiteContext(const url::Url& url,
                                       const url::Url& site_for_cookies,
                                       const std::optional<url::Origin>& initiator,
                                       bool top_level_navigation,
                                       std::string_view method) {
  const bool same_site_as_page = !site_for_cookies.is_valid() || IsSameSite(url, site_for_cookies);
  // An opaque initiator (a sandboxed document) serialises as "null", which no URL is the site of.
  const bool same_site_as_initiator =
      !initiator || IsSameSite(url, url::Url(initiator->Serialize()));
  if (same_site_as_page && same_site_as_initiator)
    return SameSiteContext::kStrict;
  if (!top_level_navigation)
    return SameSiteContext::kCrossSite;
  const std::string upper = base::ToUpperASCII(method);
  const bool safe = upper == "GET" || upper == "HEAD" || upper == "OPTIONS" || upper == "TRACE";
  return safe ? SameSiteContext::kLax : SameSiteContext::kCrossSite;
}

SameSiteContext ComputeSameSiteContextForResponse(const url::Url& url,
                                                  const url::Url& site_for_cookies,
                                                  const std::optional<url::Origin>& initiator,
                                                  bool top_level_navigation) {
  // The method counts only for what a request carries: as a safe one, a navigation of another
  // site's page is kLax.
  return ComputeSameSiteContext(url, site_for_cookies, initiator, top_level_navigation,
                                /*method=*/"GET");
}

bool IsCookieSetPermitted(const CanonicalCookie& cookie, SameSiteContext context) {
  return cookie.same_site == CookieSameSite::kNoRestriction ||
         context != SameSiteContext::kCrossSite;
}

bool IsCookieSentTo(const CanonicalCookie& cookie,
                    const url::Url& url,
                    base::Time now,
                    SameSiteContext context) {
  if (!url.SchemeIsHTTPOrHTTPS() || cookie.IsExpired(now))
    return false;
  switch (cookie.same_site) {
    case CookieSameSite::kStrictMode:
      if (context != SameSiteContext::kStrict)
        return false;
      break;
    case CookieSameSite::kLaxMode:
    case CookieSameSite::kUnspecified:
      if (context == SameSiteContext::kCrossSite)
        return false;
      break;
    case CookieSameSite::kNoRestriction:
      break;
  }
  if (cookie.secure && !url.SchemeIs(url::kHttpsScheme))
    return false;
  const std::string host = ToASCIIHost(url.host());
  const bool domain_cookie = !cookie.domain.empty() && cookie.domain.front() == '.';
  // A cookie the manager was given, or an older run kept, may name its domain in Unicode.
  const std::string domain =
      ToASCIIHost(std::string_view(cookie.domain).substr(domain_cookie ? 1 : 0));
  if (domain_cookie ? !DomainMatches(host, domain) : host != domain)
    return false;
  return PathMatches(url.path(), cookie.path);
}

std::string CookieLineFor(const std::vector<CanonicalCookie>& cookies,
                          const url::Url& url,
                          base::Time now,
                          SameSiteContext context) {
  std::vector<const CanonicalCookie*> sent;
  for (const CanonicalCookie& cookie : cookies) {
    if (IsCookieSentTo(cookie, url, now, context))
      sent.push_back(&cookie);
  }
  std::stable_sort(sent.begin(), sent.end(),
                   [](const CanonicalCookie* a, const CanonicalCookie* b) {
                     if (a->path.size() != b->path.size())
                       return a->path.size() > b->path.size();
                     return a->creation_time < b->creation_time;
                   });
  std::string line;
  for (const CanonicalCookie* cookie : sent) {
    if (!line.empty())
      line += "; ";
    line += cookie->name + "=" + cookie->value;
  }
  return line;
}

std::optional<CanonicalCookie> CreateSanitizedCookie(const url::Url& url,
                                                     const SanitizedCookieFields& fields,
                                                     base::Time now,
                                                     CookieInclusionStatus* status) {
  if (!url.SchemeIsHTTPOrHTTPS() || url.host().empty()) {
    status->Add(CookieExclusionReason::kInvalidUrl);
    return std::nullopt;
  }
  // A name holding '=' or ';', or a value holding ';', would read back as other cookies.
  if (HasControlCharacter(fields.name) || HasControlCharacter(fields.value) ||
      HasControlCharacter(fields.domain) || HasControlCharacter(fields.path) ||
      fields.name.find_first_of("=;") != std::string::npos ||
      fields.value.find(';') != std::string::npos || fields.path.find(';') != std::string::npos) {
    status->Add(CookieExclusionReason::kDisallowedCharacter);
    return std::nullopt;
  }
  if (fields.name.empty() || fields.name.size() + fields.value.size() > kMaxCookieBytes) {
    status->Add(CookieExclusionReason::kFailureToStore);
    return std::nullopt;
  }
  CanonicalCookie cookie;
  cookie.name = fields.name;
  cookie.value = fields.value;
  std::string_view bare_domain = fields.domain;
  if (!bare_domain.empty() && bare_domain.front() == '.')
    bare_domain.remove_prefix(1);
  std::optional<std::string> domain =
      CookieDomainFor(ToASCIIHost(url.host()), ToASCIIHost(bare_domain));
  if (!domain) {
    status->Add(CookieExclusionReason::kDomainMismatch);
    return std::nullopt;
  }
  cookie.domain = std::move(*domain);
  cookie.path = !fields.path.empty() && fields.path.front() == '/' ? fields.path : DefaultPath(url);
  cookie.secure = fields.secure;
  cookie.http_only = fields.http_only;
  cookie.same_site = fields.same_site;
  if (cookie.secure && !url.SchemeIs(url::kHttpsScheme)) {
    status->Add(CookieExclusionReason::kSecureOnly);
    return std::nullopt;
  }
  // A cookie sent on every cross-site request must at least never travel in the clear.
  if (cookie.same_site == CookieSameSite::kNoRestriction && !cookie.secure) {
    status->Add(CookieExclusionReason::kFailureToStore);
    return std::nullopt;
  }
  if (!KeepsItsPrefix(cookie, !bare_domain.empty())) {
    status->Add(CookieExclusionReason::kInvalidPrefix);
    return std::nullopt;
  }
  cookie.creation_time = fields.creation_time.is_null() ? now : fields.creation_time;
  cookie.last_access_time =
      fields.last_access_time.is_null() ? cookie.creation_time : fields.last_access_time;
  if (!fields.expiry_time.is_null()) {
    cookie.expiry_time =
        std::min(fields.expiry_time, now + base::Seconds(kMaxCookieLifetimeSeconds));
  }
  return cookie;
}

}  // namespace net
