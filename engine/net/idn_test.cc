#include "engine/net/idn.h"

#include "gtest/gtest.h"

namespace net {
namespace {

TEST(IdnTest, HostsComeInTheirASCIIForm) {
  struct Case {
    const char* host;
    const char* ascii;
  } cases[] = {
      {"WWW.Example.COM", "www.example.com"},
      {"BÜCHER.example", "xn--bcher-kva.example"},
      {"公司.cn", "xn--55qx5d.cn"},
      {"XN--55QX5D.cn", "xn--55qx5d.cn"},
      // Full-width letters and the ideographic full stop are folded as a resolver folds them.
      {"ｅｘａｍｐｌｅ。公司。cn", "example.xn--55qx5d.cn"},
      // Not a name IDNA takes: kept, so it matches nothing but itself.
      {"a\xff.CN", "a\xff.cn"},
      {"", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.host);
    EXPECT_EQ(ToASCIIHost(test.host), test.ascii);
  }
}

}  // namespace
}  // namespace net
