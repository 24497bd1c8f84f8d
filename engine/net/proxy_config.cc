/*
 * Turns proxy and bypass rule text into rule lists, then answers which proxy, if any, serves a
 * URL's scheme, host and port. Parsing fills a scratch config and hands it over only once the
 * whole text has been read. A lookup asks the bypass rules first, then a rule naming the URL's
 * scheme, then a rule without a scheme; no match means a direct load. Environment variables are
 * joined into the same rule text and go through the same parser.
 */
#include "engine/net/proxy_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

namespace net {

namespace {

// The trimmed, non-empty pieces of `text` between any of `separators`.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  return base::SplitStringPiece(text, separators, base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
}

// "1".."65535" -> the port; anything else -> -1.
int ParsePort(std::string_view text) {
  // At most five digits keeps the sum under 100000, so the int cannot overflow; "70000" gets
  // through the loop and is refused by the range check at the end.
  if (text.empty() || text.size() > 5)
    return -1;
  int port = 0;
  for (char c : text) {
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return -1;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535 ? port : -1;
}

// Splits "host[:port]" or "[v6]:port"; the host loses its brackets. False for an empty host or
// an unreadable port; `port` stays -1 without one.
bool SplitHostAndPort(std::string_view text, std::string* host, int* port) {
  *port = -1;
  std::string_view port_text;
  // "[::1]:3128" gives the host "::1" and the port text "3128"; after the closing bracket only a
  // colon or the end of the text is accepted.
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos)
      return false;
    *host = base::ToLowerASCII(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':')
        return false;
      port_text = rest.substr(1);
    }
  } else {
    const size_t colon = text.rfind(':');
    // A colon separates a port only when it is the sole one: "proxy:8080" is split, while an
    // unbracketed "::1" is kept whole as the host.
    if (colon != std::string_view::npos && text.find(':') == colon) {
      *host = base::ToLowerASCII(text.substr(0, colon));
      port_text = text.substr(colon + 1);
    } else {
      *host = base::ToLowerASCII(text);
    }
  }
  if (host->empty())
    return false;
  // An empty port text can mean no port or a missing number, and the last character tells them
  // apart: "p" passes with port -1, "p:" is refused.
  if (!port_text.empty() || (text.size() && text.back() == ':')) {
    *port = ParsePort(port_text);
    if (*port < 0)
      return false;
  }
  return true;
}

// One proxy of a rule; `*server` none for "direct://".
bool ParseProxy(std::string_view text, std::optional<ProxyServer>* server) {
  ProxyServer proxy;
  int default_port = 80;
  if (const size_t separator = text.find("://"); separator != std::string_view::npos) {
    const std::string scheme = base::ToLowerASCII(text.substr(0, separator));
    text.remove_prefix(separator + 3);
    if (scheme == "direct") {
      *server = std::nullopt;
      return text.empty();
    }
    if (scheme == "https") {
      proxy.scheme = ProxyServer::Scheme::kHttps;
      default_port = 443;
    } else if (scheme == "socks4" || scheme == "socks") {
      // A bare "socks" means version 4; version 5 has to be asked for by name.
      proxy.scheme = ProxyServer::Scheme::kSocks4;
      default_port = 1080;
    } else if (scheme == "socks5") {
      proxy.scheme = ProxyServer::Scheme::kSocks5;
      default_port = 1080;
    } else if (scheme != "http") {
      return false;
    }
  }
  int port = -1;
  if (!SplitHostAndPort(text, &proxy.host, &port))
    return false;
  proxy.port = port < 0 ? default_port : port;
  *server = std::move(proxy);
  return true;
}

// Compares text exactly, so the host must come in lower case, as Bypasses passes it, and an IPv6
// loopback without its brackets.
bool IsLoopbackOrPlainName(std::string_view host) {
  return host.find('.') == std::string_view::npos || host == "localhost" ||
         host.starts_with("127.") || host == "::1" || host.ends_with(".localhost");
}

// Parsing strips the brackets of an IPv6 host. They go back on here, or the port could not be told
// from the last group of the address.
std::string WithBrackets(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace

std::string ProxyServer::ToUri() const {
  // Indexed by the Scheme value, so the entries must stay in the order of the enumerators.
  static constexpr std::string_view kSchemes[] = {"http", "https", "socks4", "socks5"};
  return std::string(kSchemes[static_cast<int>(scheme)]) + "://" + WithBrackets(host) + ":" +
         std::to_string(port);
}

std::string ProxyServer::ToPacString() const {
  // Indexed like the table in ToUri. In PAC wording "PROXY" is a plain http proxy, and "SOCKS"
  // stands here for version 4.
  static constexpr std::string_view kWords[] = {"PROXY", "HTTPS", "SOCKS", "SOCKS5"};
  return std::string(kWords[static_cast<int>(scheme)]) + " " + WithBrackets(host) + ":" +
         std::to_string(port);
}

bool ProxyServer::operator==(const ProxyServer& other) const {
  return scheme == other.scheme && host == other.host && port == other.port;
}

ProxyConfig::ProxyConfig() = default;
ProxyConfig::ProxyConfig(const ProxyConfig&) = default;
ProxyConfig& ProxyConfig::operator=(const ProxyConfig&) = default;
ProxyConfig::~ProxyConfig() = default;

ProxyConfig ProxyConfig::System() {
  return ProxyConfig();
}

ProxyConfig ProxyConfig::Direct() {
  ProxyConfig config;
  config.mode_ = Mode::kDirect;
  return config;
}

ProxyConfig ProxyConfig::PacScript(std::string pac_url) {
  ProxyConfig config;
  config.mode_ = Mode::kPacScript;
  config.pac_url_ = std::move(pac_url);
  return config;
}

ProxyConfig ProxyConfig::AutoDetect() {
  ProxyConfig config;
  config.mode_ = Mode::kAutoDetect;
  return config;
}

// static
ProxyConfig ProxyConfig::FromEnvironment() {
  // The upper-case name is tried only when the lower-case one is unset, so a lower-case variable
  // set to nothing still hides it. A null `upper` means there is no second name.
  auto variable = [](const char* lower, const char* upper) -> std::string {
    const char* value = std::getenv(lower);
    if (!value && upper)
      value = std::getenv(upper);
    std::string text = value ? value : "";
    // "http://host:port/" is how these are often written; the path means nothing here.
    while (!text.empty() && text.back() == '/')
      text.pop_back();
    return text;
  };
  std::string rules;
  // The upper-case http variable is left alone, as the transport does: a CGI request's "Proxy:"
  // header arrives under that name.
  for (const auto& [scheme, value] : {std::pair{"http", variable("http_proxy", nullptr)},
                                      std::pair{"https", variable("https_proxy", "HTTPS_PROXY")},
                                      std::pair{"", variable("all_proxy", "ALL_PROXY")}}) {
    if (value.empty())
      continue;
    rules += std::string(scheme) + (*scheme ? "=" : "") + value + ";";
  }
  // A failed parse leaves the config untouched, so starting from direct is what makes one
  // unreadable variable give a direct config and not half of the rules.
  ProxyConfig config = Direct();
  std::string error;
  if (!rules.empty())
    ParseFixedServers(rules, variable("no_proxy", "NO_PROXY"), &config, &error);
  return config;
}

bool ProxyConfig::ParseFixedServers(std::string_view proxy_rules,
                                    std::string_view bypass_rules,
                                    ProxyConfig* config,
                                    std::string* error) {
  ProxyConfig parsed;
  parsed.mode_ = Mode::kFixedServers;
  for (std::string_view entry : Split(proxy_rules, ";")) {
    Rule rule;
    // The first '=' ends the URL scheme: "https=tls:2" gives "https" and "tls:2".
    if (const size_t equals = entry.find('='); equals != std::string_view::npos) {
      rule.url_scheme = base::ToLowerASCII(base::TrimWhitespaceASCII(entry.substr(0, equals)));
      entry = entry.substr(equals + 1);
    }
    const std::vector<std::string_view> proxies = Split(entry, ",");
    // Only the first proxy of the list is parsed and kept. "http=" leaves no pieces at all, and
    // the empty check must come first because front() needs an element.
    if (proxies.empty() || !ParseProxy(proxies.front(), &rule.server)) {
      *error = "Invalid proxy rule: " + std::string(entry);
      return false;
    }
    parsed.rules_.push_back(std::move(rule));
  }
  for (std::string_view text : Split(bypass_rules, ",;")) {
    BypassRule rule;
    if (const size_t separator = text.find("://"); separator != std::string_view::npos) {
      rule.url_scheme = base::ToLowerASCII(text.substr(0, separator));
      text.remove_prefix(separator + 3);
    }
    if (text == "<local>") {
      rule.local = true;
    } else {
      // Dropping just the "*" leaves ".example.com", whose leading dot is what marks a
      // whole-domain rule in Bypasses.
      if (text.starts_with("*."))
        text.remove_prefix(1);
      // The port is kept apart from the pattern: "exact.com:8080" becomes host "exact.com" with
      // port 8080.
      if (text != "*" && !SplitHostAndPort(text, &rule.host_pattern, &rule.port)) {
        *error = "Invalid proxy bypass rule: " + std::string(text);
        return false;
      }
      if (text == "*")
        rule.host_pattern = "*";
    }
    parsed.bypass_rules_.push_back(std::move(rule));
  }
  *config = std::move(parsed);
  return true;
}

bool ProxyConfig::Bypasses(std::string_view url_scheme, std::string_view host, int port) const {
  // Patterns were lowered when parsed, so lowering the host once makes the exact comparisons below
  // ignore case.
  const std::string lower_host = base::ToLowerASCII(host);
  for (const BypassRule& rule : bypass_rules_) {
    if (!rule.url_scheme.empty() && rule.url_scheme != url_scheme)
      continue;
    if (rule.port >= 0 && rule.port != port)
      continue;
    // A "<local>" rule has no host pattern and must be settled here; further down, front() would
    // be called on an empty string.
    if (rule.local) {
      if (IsLoopbackOrPlainName(lower_host))
        return true;
      continue;
    }
    // Not empty, because the parser refuses an empty host. The dot kept in ".example.com" stops
    // "notexample.com" from matching as a suffix.
    const std::string& pattern = rule.host_pattern;
    if (pattern == "*" || pattern == lower_host)
      return true;
    // ".example.com" also names example.com itself, as users write it for the whole domain.
    if (pattern.front() == '.' &&
        (lower_host.ends_with(pattern) || lower_host == std::string_view(pattern).substr(1))) {
      return true;
    }
  }
  return false;
}

std::optional<ProxyServer> ProxyConfig::ProxyFor(std::string_view url_scheme,
                                                 std::string_view host,
                                                 int port) const {
  if (mode_ != Mode::kFixedServers || Bypasses(url_scheme, host, port))
    return std::nullopt;
  const std::string scheme = base::ToLowerASCII(url_scheme);
  const auto named = std::find_if(rules_.begin(), rules_.end(),
                                  [&](const Rule& rule) { return rule.url_scheme == scheme; });
  if (named != rules_.end())
    return named->server;
  const auto general = std::find_if(rules_.begin(), rules_.end(),
                                    [](const Rule& rule) { return rule.url_scheme.empty(); });
  // With "https=tls:2" alone there is no general rule, so an http URL loads directly.
  return general != rules_.end() ? general->server : std::nullopt;
}

std::string ProxyConfig::ToPacString(std::string_view url_scheme,
                                     std::string_view host,
                                     int port) const {
  const std::optional<ProxyServer> proxy = ProxyFor(url_scheme, host, port);
  return proxy ? proxy->ToPacString() : "DIRECT";
}

}  // namespace net
