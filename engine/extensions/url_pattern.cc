/*
 * Splits a match pattern into scheme, host, port and path, then tests URLs against those parts.
 * Parse fills the fields and MatchesURL reads them, checking scheme, host and port before running
 * the glob over path and query. A successful Parse has to come first: before one, or after a
 * failed one, MatchesURL returns false. The scheme mask given at construction survives each Parse
 * and is applied both while parsing a named scheme and again while matching.
 */
#include "engine/extensions/url_pattern.h"

#include <string_view>

#include "engine/base/string_number_conversions.h"
#include "engine/base/string_util.h"

namespace extensions {

namespace {

constexpr std::string_view kAllUrlsPattern = "<all_urls>";
constexpr std::string_view kSchemeSeparator = "://";
constexpr std::string_view kWildcard = "*";
constexpr std::string_view kSubdomainWildcard = "*.";

// Ties each scheme to its mask bit. A scheme not listed, such as "app", has no bit and so passes
// only under kSchemeAll.
constexpr struct {
  std::string_view scheme;
  int bit;
} kKnownSchemes[] = {
    {url::kHttpScheme, URLPattern::kSchemeHttp},
    {url::kHttpsScheme, URLPattern::kSchemeHttps},
    {"ws", URLPattern::kSchemeWs},
    {"wss", URLPattern::kSchemeWss},
    {url::kFileScheme, URLPattern::kSchemeFile},
};

// The schemes a "*" pattern scheme stands for: those of the web.
constexpr std::string_view kWildcardSchemes[] = {url::kHttpScheme, url::kHttpsScheme, "ws", "wss"};

// The empty check has to come first, because front() on an empty view is undefined. "1http" fails
// on its leading digit.
bool IsSchemeText(std::string_view scheme) {
  if (scheme.empty() || !base::IsAsciiAlpha(scheme.front()))
    return false;
  for (char c : scheme) {
    if (!base::IsAsciiAlpha(c) && !base::IsAsciiDigit(c) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return true;
}

// `pattern` against `text`, where "*" in the pattern stands for any run of bytes and every other
// byte for itself ("?" included: a query is matched as written).
bool MatchesGlob(std::string_view text, std::string_view pattern) {
  // `star` is the position of the latest "*" in the pattern and `resume` the place in the text
  // where its run currently ends; npos means no star has been met.
  size_t t = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // The text is used up, and stars left over may stand for an empty run: "/a*" matches "/a".
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

}  // namespace

// static
std::string_view URLPattern::GetParseResultString(ParseResult result) {
  switch (result) {
    case ParseResult::kSuccess:
      return "Success.";
    case ParseResult::kMissingSchemeSeparator:
      return "Missing scheme separator.";
    case ParseResult::kInvalidScheme:
      return "Invalid scheme.";
    case ParseResult::kWrongSchemeSeparator:
      return "Wrong scheme type.";
    case ParseResult::kEmptyHost:
      return "Host can not be empty.";
    case ParseResult::kInvalidHostWildcard:
      return "Invalid host wildcard.";
    case ParseResult::kEmptyPath:
      return "Empty path.";
    case ParseResult::kInvalidPort:
      return "Invalid port.";
  }
  return "Invalid pattern.";
}

URLPattern::URLPattern(int valid_schemes) : valid_schemes_(valid_schemes) {}

bool URLPattern::IsAllowedScheme(std::string_view scheme) const {
  // This shortcut lets through schemes that have no bit; any other mask refuses them below.
  if (valid_schemes_ == kSchemeAll)
    return true;
  for (const auto& known : kKnownSchemes) {
    if (known.scheme == scheme)
      return (valid_schemes_ & known.bit) != 0;
  }
  return false;
}

URLPattern::ParseResult URLPattern::Parse(std::string_view pattern) {
  *this = URLPattern(valid_schemes_);
  const ParseResult result = [&] {
    // Leaves scheme, host and path empty, so MatchesURL must test match_all_urls_ before it looks
    // at them.
    if (pattern == kAllUrlsPattern) {
      match_all_urls_ = true;
      return ParseResult::kSuccess;
    }
    const size_t separator = pattern.find(kSchemeSeparator);
    if (separator == std::string_view::npos) {
      return pattern.find(':') == std::string_view::npos ? ParseResult::kMissingSchemeSeparator
                                                         : ParseResult::kWrongSchemeSeparator;
    }
    const std::string scheme = base::ToLowerASCII(pattern.substr(0, separator));
    // "*" skips the mask here; MatchesScheme applies the mask to the URL's own scheme instead.
    if (scheme != kWildcard && (!IsSchemeText(scheme) || !IsAllowedScheme(scheme)))
      return ParseResult::kInvalidScheme;
    std::string_view rest = pattern.substr(separator + kSchemeSeparator.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
      return ParseResult::kEmptyPath;
    std::string_view host = rest.substr(0, slash);
    const bool is_file = scheme == url::kFileScheme;
    if (host.empty() && !is_file)
      return ParseResult::kEmptyHost;
    // The port follows the last colon that is not inside an IPv6 address's brackets.
    const size_t bracket = host.rfind(']');
    // In "[::1]" the last colon comes before the bracket, so there is no port; in "[::1]:*" it
    // comes after, and "*" is the port.
    const size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
      const std::string_view port = host.substr(colon + 1);
      int number = 0;
      if (port != kWildcard &&
          (!base::StringToInt(port, &number) || number <= 0 || number > 65535)) {
        return ParseResult::kInvalidPort;
      }
      // A "*" port leaves port_ empty, which MatchesPort takes as any port.
      if (port != kWildcard)
        port_ = std::string(port);
      host = host.substr(0, colon);
    }
    // A bare "*" becomes an empty host with match_subdomains_ set, the pair MatchesHost reads as
    // any host.
    if (host == kWildcard) {
      host = {};
      match_subdomains_ = true;
    } else if (host.starts_with(kSubdomainWildcard)) {
      host.remove_prefix(kSubdomainWildcard.size());
      match_subdomains_ = true;
    }
    // Runs after a leading wildcard is stripped, so a star still present is misplaced, as in
    // "exa*mple.com" or "*example.com".
    if (host.find('*') != std::string_view::npos)
      return ParseResult::kInvalidHostWildcard;
    scheme_ = scheme;
    host_ = base::ToLowerASCII(host);
    path_ = std::string(rest.substr(slash));
    return ParseResult::kSuccess;
  }();
  // A failure can come after port_ or match_subdomains_ was written, so the fields are cleared
  // again.
  if (result != ParseResult::kSuccess) {
    *this = URLPattern(valid_schemes_);
    return result;
  }
  parsed_ = true;
  text_ = std::string(pattern);
  return result;
}

bool URLPattern::MatchesScheme(std::string_view scheme) const {
  if (!IsAllowedScheme(scheme))
    return false;
  if (scheme_ != kWildcard)
    return scheme_ == scheme;
  for (std::string_view web : kWildcardSchemes) {
    if (web == scheme)
      return true;
  }
  return false;
}

bool URLPattern::MatchesHost(const url::Url& url) const {
  if (url.SchemeIsFile() || (match_subdomains_ && host_.empty()))
    return true;
  const std::string& host = url.host();
  if (host == host_)
    return true;
  // The size test keeps the index from wrapping below zero, and the dot test keeps to whole
  // labels: for "example.com", "badexample.com" has 'd' at index 14 - 11 - 1 = 2 and is refused.
  return match_subdomains_ && host.size() > host_.size() && host.ends_with(host_) &&
         host[host.size() - host_.size() - 1] == '.';
}

bool URLPattern::MatchesPort(const url::Url& url) const {
  return port_.empty() || port_ == std::to_string(url.EffectivePort());
}

bool URLPattern::MatchesURL(const url::Url& url) const {
  if (!parsed_ || !url.is_valid())
    return false;
  if (match_all_urls_)
    return IsAllowedScheme(url.scheme());
  if (!MatchesScheme(url.scheme()) || !MatchesHost(url) || !MatchesPort(url))
    return false;
  std::string path = url.path();
  // The "?" is put back so that a pattern such as "/search?q=*" can match it literally.
  if (url.has_query())
    path += "?" + url.query();
  return MatchesGlob(path, path_);
}

}  // namespace extensions
