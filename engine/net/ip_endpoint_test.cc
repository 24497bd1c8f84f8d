#include "engine/net/ip_endpoint.h"

#include "gtest/gtest.h"

namespace net {
namespace {

TEST(HostIsIPLiteralTest, AddressesAgainstDomains) {
  struct Case {
    const char* host;
    bool literal;
  } cases[] = {
      {"127.0.0.1", true},
      {"[::1]", true},
      {"[2001:db8::7]", true},
      // A URL's host parser reads an all-numeric host as IPv4 whatever its number of parts.
      {"10.1", true},
      {"", false},
      {"example.com", false},
      {"1.2.3.example", false},
      {"123abc", false},
      {"localhost", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostIsIPLiteral(c.host), c.literal) << c.host;
}

}  // namespace
}  // namespace net
