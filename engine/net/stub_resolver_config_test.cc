/*
 * Runs the template parser over accepted and refused templates, with the query method expected of
 * each accepted one.
 */
#include "engine/net/stub_resolver_config.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(DnsOverHttpsServerTest, OnlyHttpsTemplatesWithTheDnsVariableOrNoneParse) {
  const struct {
    const char* server_template;
    bool valid;
    bool use_post;
  } cases[] = {
      {"https://dns.example/dns-query{?dns}", true, false},
      {"https://dns.example/dns-query", true, true},
      {"http://dns.example/dns-query", false, false},
      {"https://dns.example/{?name}", false, false},
      {"https://dns.example/{?dns}{?dns}", false, false},
      {"https:///{?dns}", false, false},
      {"not a url", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server_template);
    DnsOverHttpsServer server;
    EXPECT_EQ(ParseDnsOverHttpsServer(c.server_template, &server), c.valid);
    // A refused template leaves `server` unfilled, so its fields are compared only after success.
    // The stored template must still hold the variable that the parser cut out for its check.
    if (c.valid) {
      EXPECT_EQ(server.server_template, c.server_template);
      EXPECT_EQ(server.use_post, c.use_post);
    }
  }
}

}  // namespace
}  // namespace net
