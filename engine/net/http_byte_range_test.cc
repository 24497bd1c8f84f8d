#include "engine/net/http_byte_range.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(HttpByteRangeTest, ResolvesOneRangeAgainstTheBodySize) {
  struct Case {
    const char* header;
    uint64_t body_size;
    bool satisfiable;
    uint64_t first;
    uint64_t last;
  };
  const Case cases[] = {
      {"bytes=0-99", 1000, true, 0, 99},
      {"bytes=100-", 1000, true, 100, 999},
      {"bytes=-100", 1000, true, 900, 999},
      {"bytes=-5000", 1000, true, 0, 999},
      {"bytes=990-5000", 1000, true, 990, 999},
      {" Bytes = 5-5", 1000, false, 0, 0},
      {"BYTES=5-5", 1000, true, 5, 5},
      {"bytes=1000-", 1000, false, 0, 0},
      {"bytes=-0", 1000, false, 0, 0},
      {"bytes=9-3", 1000, false, 0, 0},
      {"bytes=0-1,5-6", 1000, false, 0, 0},
      {"bytes=a-b", 1000, false, 0, 0},
      {"bytes=+1-2", 1000, false, 0, 0},
      {"items=0-1", 1000, false, 0, 0},
      {"bytes=", 1000, false, 0, 0},
      {"bytes=0-", 0, false, 0, 0},
      {"bytes=-1", 0, false, 0, 0},
      {"bytes=0-99999999999999999999999", 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    HttpByteRange range;
    EXPECT_EQ(ResolveHttpByteRange(c.header, c.body_size, &range), c.satisfiable) << c.header;
    if (c.satisfiable) {
      EXPECT_EQ(range.first, c.first) << c.header;
      EXPECT_EQ(range.last, c.last) << c.header;
    }
  }
}

TEST(HttpByteRangeTest, ContentRangeValues) {
  EXPECT_EQ((HttpByteRange{0, 99}).ContentRange(1000), "bytes 0-99/1000");
  EXPECT_EQ(UnsatisfiedContentRange(1000), "bytes */1000");
}

}  // namespace
}  // namespace net
