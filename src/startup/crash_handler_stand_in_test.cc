/*
 * Checks ParseInitialClientData against a table of texts, each paired with the process id it must
 * give or with nothing.
 */
#include "src/startup/crash_handler_stand_in.h"

#include "gtest/gtest.h"

namespace brindlex {
namespace {

TEST(ParseInitialClientDataTest, Table) {
  // The edges are 2147483647, the largest 32-bit int, and 2147483648, which no longer fits.
  struct Case {
    const char* text;
    std::optional<pid_t> pid;
  } cases[] = {
      {"1234", 1234},
      {"1", 1},
      {"007", 7},
      {"2147483647", 2147483647},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"12ab", std::nullopt},
      {"0x10", std::nullopt},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"1234,5678", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<InitialClientData> data = ParseInitialClientData(c.text);
    // Stops at the first mismatch, so c.pid holds a value when dereferenced below.
    ASSERT_EQ(data.has_value(), c.pid.has_value());
    if (data) {
      EXPECT_EQ(data->client_process_id, *c.pid);
    }
  }
}

}  // namespace
}  // namespace brindlex
