// ProxyConfig: how a network context reaches the servers it loads from: directly, through fixed
// proxy servers, or as the system says (the transport's own environment settings).
//
//   net::ProxyConfig config = net::ProxyConfig::FixedServers("http=proxy:8080;direct://",
//                                                            "*.internal,<local>");
//   config.ProxyFor("http", "example.com", 80);   // {kHttp, "proxy", 8080}
//   config.ToPacString("https", "example.com", 443);   // "DIRECT"
//
// Proxy rules: semicolon-separated entries "[url-scheme=]proxy[,proxy...]", where a proxy is
// "[scheme://]host[:port]" (scheme http, https, socks4 or socks5; http when omitted; port 80 for
// http, 443 for https, 1080 for socks) or "direct://". An entry without "url-scheme=" serves every
// URL scheme that no entry names; the first usable proxy of an entry is used. An entry
// "socks=proxy" serves every scheme no other entry names, as a socks4 proxy when unprefixed.
//
// Bypass rules: comma- or semicolon-separated host patterns, each matched without case: "*"
// (every host), "<local>" (a host name without a dot, and the loopback names and addresses),
// "*.example.com" or ".example.com" (that domain and its hosts), "example.com" (that host),
// each optionally ":port", and "scheme://pattern" for one URL scheme. A host matched by a bypass
// rule is loaded directly.
//
// Threading: a plain value; any thread.
#ifndef ENGINE_NET_PROXY_CONFIG_H_
#define ENGINE_NET_PROXY_CONFIG_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct ProxyServer {
  enum class Scheme { kHttp, kHttps, kSocks4, kSocks5 };

  Scheme scheme = Scheme::kHttp;
  std::string host;
  int port = 0;

  // "http://host:port" and so on, as a transport takes it; IPv6 hosts in brackets.
  std::string ToUri() const;
  // "PROXY host:port", "HTTPS host:port", "SOCKS host:port" or "SOCKS5 host:port".
  std::string ToPacString() const;

  bool operator==(const ProxyServer& other) const;
};

class ProxyConfig {
 public:
  enum class Mode {
    // The transport's own settings (its environment).
    kSystem,
    kDirect,
    kFixedServers,
    // TODO: a PAC script's answers and auto-detection; until then these load as kSystem does.
    kPacScript,
    kAutoDetect,
  };

  ProxyConfig();
  ProxyConfig(const ProxyConfig&);
  ProxyConfig& operator=(const ProxyConfig&);
  ~ProxyConfig();

  static ProxyConfig System();
  static ProxyConfig Direct();
  // False (and `config` untouched) when a rule cannot be read; `error` then names it.
  static bool ParseFixedServers(std::string_view proxy_rules,
                                std::string_view bypass_rules,
                                ProxyConfig* config,
                                std::string* error);
  static ProxyConfig PacScript(std::string pac_url);
  static ProxyConfig AutoDetect();
  // What kSystem means for the transport, as fixed servers: http_proxy for http: URLs,
  // https_proxy (or HTTPS_PROXY) for https:, all_proxy (or ALL_PROXY) for the rest, bypassed by
  // no_proxy (or NO_PROXY). Direct when none is set or one cannot be read.
  static ProxyConfig FromEnvironment();

  Mode mode() const { return mode_; }
  const std::string& pac_url() const { return pac_url_; }

  // The proxy to use for a URL of `url_scheme` on `host`:`port`; none: load directly. Only for
  // kFixedServers; every other mode answers none.
  std::optional<ProxyServer> ProxyFor(std::string_view url_scheme,
                                      std::string_view host,
                                      int port) const;
  // The answer for that URL as a proxy list text: "DIRECT" or the proxy's PAC form.
  std::string ToPacString(std::string_view url_scheme, std::string_view host, int port) const;

 private:
  struct Rule {
    // Empty: every URL scheme no other rule names.
    std::string url_scheme;
    // Empty: direct.
    std::optional<ProxyServer> server;
  };
  struct BypassRule {
    // Empty: any.
    std::string url_scheme;
    // Lower case, without the leading "*"; "*" alone: every host.
    std::string host_pattern;
    bool local = false;
    int port = -1;
  };

  bool Bypasses(std::string_view url_scheme, std::string_view host, int port) const;

  Mode mode_ = Mode::kSystem;
  std::string pac_url_;
  std::vector<Rule> rules_;
  std::vector<BypassRule> bypass_rules_;
};

}  // namespace net

#endif  // ENGINE_NET_PROXY_CONFIG_H_
