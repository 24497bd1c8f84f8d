/*
 * Checks rule parsing and lookup mostly through ToPacString, whose text shows the proxy's kind,
 * host and port at once. One table pairs rule texts with a URL and its answer, and another holds
 * texts that must be refused. The remaining tests cover modes that name no proxy, the URI form,
 * and the environment, the last by changing the process's own variables.
 */
#include "engine/net/proxy_config.h"

#include <stdlib.h>

#include <optional>
#include <string>

#include "gtest/gtest.h"

namespace net {
namespace {

// One row: the texts to parse, the URL's parts to ask about, and the PAC answer expected. The port
// is given apart from the scheme because the lookup derives neither from the other.
struct ProxyCase {
  const char* rules;
  const char* bypass;
  const char* scheme;
  const char* host;
  int port;
  const char* expected;
};

TEST(ProxyConfigTest, FixedServersAnswerPerSchemeAndBypassHost) {
  const ProxyCase kCases[] = {
      {"proxy:8080", "", "http", "example.com", 80, "PROXY proxy:8080"},
      {"proxy", "", "https", "example.com", 443, "PROXY proxy:80"},
      {"https://secure-proxy", "", "http", "example.com", 80, "HTTPS secure-proxy:443"},
      {"socks5://s:1081", "", "http", "example.com", 80, "SOCKS5 s:1081"},
      {"socks4://s", "", "http", "example.com", 80, "SOCKS s:1080"},
      {"[::1]:3128", "", "http", "example.com", 80, "PROXY [::1]:3128"},
      // A scheme's own entry wins over the general one, whatever their order.
      {"fallback:1;https=tls:2", "", "https", "a.com", 443, "PROXY tls:2"},
      {"fallback:1;https=tls:2", "", "http", "a.com", 80, "PROXY fallback:1"},
      {"https=tls:2", "", "http", "a.com", 80, "DIRECT"},
      {"http=direct://;p:1", "", "http", "a.com", 80, "DIRECT"},
      // The first proxy of a list is used.
      {"first:1,second:2", "", "http", "a.com", 80, "PROXY first:1"},
      {"p:1", "*.internal", "http", "db.internal", 80, "DIRECT"},
      {"p:1", ".internal", "http", "internal", 80, "DIRECT"},
      {"p:1", "*.internal", "http", "internal.com", 80, "PROXY p:1"},
      {"p:1", "Exact.COM", "http", "exact.com", 80, "DIRECT"},
      {"p:1", "exact.com:8080", "http", "exact.com", 80, "PROXY p:1"},
      {"p:1", "exact.com:8080", "http", "exact.com", 8080, "DIRECT"},
      {"p:1", "https://a.com", "http", "a.com", 80, "PROXY p:1"},
      {"p:1", "https://a.com", "https", "a.com", 443, "DIRECT"},
      {"p:1", "<local>", "http", "127.0.0.1", 80, "DIRECT"},
      {"p:1", "<local>", "http", "intranet", 80, "DIRECT"},
      {"p:1", "<local>", "http", "example.com", 80, "PROXY p:1"},
      {"p:1", "a.com, *", "http", "b.org", 80, "DIRECT"},
  };
  for (const ProxyCase& c : kCases) {
    SCOPED_TRACE(std::string(c.rules) + " / " + c.bypass + " / " + c.host);
    ProxyConfig config;
    std::string error;
    // A failed ASSERT leaves the test function, so the rows after one that does not parse are not
    // run.
    ASSERT_TRUE(ProxyConfig::ParseFixedServers(c.rules, c.bypass, &config, &error)) << error;
    EXPECT_EQ(config.ToPacString(c.scheme, c.host, c.port), c.expected);
  }
}

TEST(ProxyConfigTest, UnreadableRulesAreRefusedAndLeaveTheConfigAsItWas) {
  // An unknown proxy scheme, ports outside 1 to 65535, texts that stop short and a missing
  // bracket. In the last row the proxy is good and the bypass port is bad, so the failure comes
  // after a rule has already been read.
  const char* kBadRules[][2] = {
      {"ftp://p:1", ""}, {"p:0", ""},     {"p:70000", ""},    {"p:", ""},
      {"http=", ""},     {"[::1:80", ""}, {"p:1", "a.com:x"},
  };
  for (const auto& [rules, bypass] : kBadRules) {
    SCOPED_TRACE(std::string(rules) + " / " + bypass);
    // A finished parse would set kFixedServers, so finding kDirect afterwards shows that the
    // config was not written.
    ProxyConfig config = ProxyConfig::Direct();
    std::string error;
    EXPECT_FALSE(ProxyConfig::ParseFixedServers(rules, bypass, &config, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(config.mode(), ProxyConfig::Mode::kDirect);
  }
}

TEST(ProxyConfigTest, OnlyFixedServersNameAProxy) {
  for (const ProxyConfig& config :
       {ProxyConfig::System(), ProxyConfig::Direct(), ProxyConfig::PacScript("http://pac/x.pac"),
        ProxyConfig::AutoDetect()}) {
    EXPECT_EQ(config.ProxyFor("http", "example.com", 80), std::nullopt);
    EXPECT_EQ(config.ToPacString("http", "example.com", 80), "DIRECT");
  }
  // Empty rule text is accepted and gives fixed servers with no rules, so a lookup finds nothing
  // and answers direct.
  ProxyConfig none;
  std::string error;
  ASSERT_TRUE(ProxyConfig::ParseFixedServers("", "", &none, &error));
  EXPECT_EQ(none.ToPacString("http", "example.com", 80), "DIRECT");
}

TEST(ProxyConfigTest, ServerUrisAreWhatATransportTakes) {
  ProxyConfig config;
  std::string error;
  // The brackets lost in parsing must come back in the URI, and the host "S" comes out in lower
  // case.
  ASSERT_TRUE(
      ProxyConfig::ParseFixedServers("http=[::1]:8080;https=socks5://S:1", "", &config, &error));
  // The answer is dereferenced unchecked, so the rules above must name a proxy for both schemes
  // asked about.
  EXPECT_EQ(config.ProxyFor("http", "a", 80)->ToUri(), "http://[::1]:8080");
  EXPECT_EQ(config.ProxyFor("https", "a", 443)->ToUri(), "socks5://s:1");
}

TEST(ProxyConfigTest, TheEnvironmentReadsAsTheTransportReadsIt) {
  const char* kVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                              "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
  // Variables inherited from the surrounding shell would change the answers, so they are removed
  // before the first check.
  for (const char* name : kVariables)
    unsetenv(name);
  EXPECT_EQ(ProxyConfig::FromEnvironment().ToPacString("http", "a.com", 80), "DIRECT");

  setenv("HTTP_PROXY", "http://upper:1", 1);
  EXPECT_EQ(ProxyConfig::FromEnvironment().ToPacString("http", "a.com", 80), "DIRECT")
      << "the upper-case http variable is never trusted";
  setenv("http_proxy", "http://plain:3128/", 1);
  // Only the upper-case name is set for https, which exercises the fallback; without a scheme
  // prefix the value is an http proxy.
  setenv("HTTPS_PROXY", "secure:8443", 1);
  setenv("all_proxy", "socks5://any:1080", 1);
  setenv("no_proxy", ".corp,localhost", 1);
  const ProxyConfig config = ProxyConfig::FromEnvironment();
  EXPECT_EQ(config.ToPacString("http", "a.com", 80), "PROXY plain:3128");
  EXPECT_EQ(config.ToPacString("https", "a.com", 443), "PROXY secure:8443");
  // No variable names ws, so the general rule made from all_proxy answers.
  EXPECT_EQ(config.ToPacString("ws", "a.com", 80), "SOCKS5 any:1080");
  EXPECT_EQ(config.ToPacString("http", "db.corp", 80), "DIRECT");
  EXPECT_EQ(config.ToPacString("https", "localhost", 443), "DIRECT");
  // The environment belongs to the whole process, so these values would otherwise reach tests that
  // run later.
  for (const char* name : kVariables)
    unsetenv(name);
}

}  // namespace
}  // namespace net
