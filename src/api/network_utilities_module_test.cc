/*
 * Runs FilePathFromFileUrl() over a table of URLs, each paired with the path it must give or with
 * nullopt where it must be refused.
 */
#include "src/api/network_utilities_module.h"

#include <optional>
#include <string>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

TEST(FilePathFromFileUrlTest, OnlyLocalFileUrlsNameAPath) {
  const struct {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/a%20b.txt", "/tmp/a b.txt"},
      {"file://localhost/srv/x", "/srv/x"},
      {"file:///", "/"},
      {"file://server/share/x", std::nullopt},
      {"https://example.com/a", std::nullopt},
      {"file:///tmp/a%2Fb", std::nullopt},
      {"file:///tmp/a%2fb", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<base::FilePath> path = FilePathFromFileUrl(c.url);
    // A fatal check: past it either both sides hold a path or neither does, so `*c.path` needs no
    // test of its own.
    ASSERT_EQ(path.has_value(), c.path.has_value());
    if (path) {
      EXPECT_EQ(path->value(), *c.path);
    }
  }
}

}  // namespace
}  // namespace brindlex
