#include "engine/content/devtools_http_handler.h"

#include <string_view>

#include "engine/net/tcp_server_socket.h"
#include "gtest/gtest.h"

namespace content {
namespace {

// A page of another site that reaches the loopback server through a name of its own (DNS
// rebinding) sends that name as its Host: only localhost and IP literals are let in.
TEST(DevToolsHttpHandlerTest, HostHeaderMustBeLocalhostOrAnIpLiteral) {
  constexpr struct {
    std::string_view host;
    bool allowed;
  } kCases[] = {
      {"localhost", true},
      {"LOCALHOST:9222", true},
      {"127.0.0.1:9222", true},
      {"10.1.2.3", true},
      {"[::1]:9222", true},
      {"[::1]", true},
      {"evil.example", false},
      {"evil.example:9222", false},
      {"localhost.evil.example", false},
      {"127.0.0.1.nip.io:9222", false},
      {"[not-an-address]:9222", false},
      {"[::1", false},
      {"", false},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(IsDevToolsHostAllowed(test.host), test.allowed) << test.host;
}

TEST(DevToolsHttpHandlerTest, OnlyLoopbackPeersCount) {
  constexpr struct {
    std::string_view address;
    bool loopback;
  } kCases[] = {
      {"127.0.0.1", true},        {"127.255.0.9", true}, {"::1", true},
      {"::ffff:127.0.0.1", true}, {"10.0.0.1", false},   {"192.168.1.2", false},
      {"::ffff:10.0.0.1", false}, {"fe80::1", false},    {"not an address", false},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(net::IsLoopbackAddress(test.address), test.loopback) << test.address;
}

// A socket listens on the loopback address on a port the system picks, and says which.
TEST(DevToolsHttpHandlerTest, ServerSocketListensOnAChosenPort) {
  net::TcpServerSocket socket;
  ASSERT_TRUE(socket.Listen("127.0.0.1", 0, 10));
  EXPECT_GT(socket.GetLocalPort(), 0);
  std::string peer;
  EXPECT_FALSE(socket.Accept(&peer).is_valid());
  net::TcpServerSocket not_an_address;
  EXPECT_FALSE(not_an_address.Listen("localhost", 0, 10));
}

}  // namespace
}  // namespace content
