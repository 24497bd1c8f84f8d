#include "engine/net/http_headers.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace net {
namespace {

using Headers = std::vector<HttpRequestHeaders::Header>;

TEST(HttpRequestHeadersTest, HeadersFromTextTakeWholeLinesOrNothing) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
    Headers headers;
  } cases[] = {
      {"LF and CR LF lines, values trimmed", "A: 1\nB:\t2 \r\n\r\nC:3", true,
       {{"Keep", "k"}, {"A", "1"}, {"B", "2"}, {"C", "3"}}},
      {"a later line replaces, whatever the case", "keep: new\n", true, {{"Keep", "new"}}},
      {"an empty value", "A:\n", true, {{"Keep", "k"}, {"A", ""}}},
      {"nothing", "", true, {{"Keep", "k"}}},
      {"a line without a colon", "A: 1\nBroken\n", false, {{"Keep", "k"}}},
      {"a name that is no token", "A B: 1\n", false, {{"Keep", "k"}}},
      {"a lone CR inside a line", "A: 1\rInjected: 2\n", false, {{"Keep", "k"}}},
      {"a NUL in a value", std::string("A: 1\0 2\n", 8), false, {{"Keep", "k"}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    HttpRequestHeaders headers;
    ASSERT_TRUE(headers.SetHeader("Keep", "k"));
    EXPECT_EQ(headers.AddHeadersFromString(test.text), test.accepted);
    EXPECT_EQ(headers.headers(), test.headers);
  }
}

}  // namespace
}  // namespace net
