/*
 * Checks that a process type is escaped before it joins the message, so that it cannot start a
 * line of its own.
 */
#include "src/startup/road_not_built.h"

#include "gtest/gtest.h"

namespace brindlex {
namespace {

// The backslash is escaped too: a real newline gives \x0a, while the typed text \x0a gives
// \x5cx0a, so the two stay distinct.
TEST(RoadNotBuiltTest, ContentMainLineNamesTheProcessTypeSafely) {
  const std::string prefix(kContentMainNotBuiltLine);
  struct Case {
    const char* type;
    const char* shown;
  } cases[] = {
      {"", "main"},
      {"renderer", "renderer"},
      {"a\nforged line", "a\\x0aforged line"},
      {"a\\x0a", "a\\x5cx0a"},
      {"\x1b[31m", "\\x1b[31m"},
      {"\x7f", "\\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ContentMainNotBuiltLine(c.type), prefix + c.shown);
  }
}

}  // namespace
}  // namespace brindlex
