/*
 * Checks the port parser alone, without opening a socket: the table covers both ends of the range,
 * values just outside them, and texts that are no number.
 */
#include "src/browser/debugging_endpoint.h"

#include <string_view>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

TEST(DebuggingEndpointTest, PortSwitchValues) {
  constexpr struct {
    std::string_view value;
    uint16_t port;
  } kCases[] = {
      {"9222", 9222}, {"0", 0}, {"65534", 65534}, {"65535", 0}, {"-1", 0},
      {"abc", 0},     {"", 0},  {"92 22", 0},     {"70000", 0},
  };
  for (const auto& test : kCases)
    EXPECT_EQ(DebuggingPortFromSwitch(test.value), test.port) << test.value;
}

}  // namespace
}  // namespace brindlex
