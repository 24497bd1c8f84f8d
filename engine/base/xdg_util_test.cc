/*
 * Feeds small user-dirs.dirs texts to ParseXDGUserDirsFile() and compares the path found for
 * DESKTOP, with no real file or environment involved.
 */
#include "engine/base/xdg_util.h"

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

// In the "/kept" row the second line holds a relative path, yields nothing and so does not replace
// the first match. In the "$HOME//My Desk" row both slashes are trimmed before the rest is joined
// to /home/u.
TEST(XdgUtilTest, ParseUserDirsFile) {
  const FilePath home("/home/u");
  const struct {
    const char* contents;
    const char* expected;  // nullptr: not found.
  } kCases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "/home/u/Desktop"},
      {"  XDG_DESKTOP_DIR = \"$HOME//My Desk\"  # trailing", "/home/u/My Desk"},
      {"XDG_DESKTOP_DIR=\"/abs/path\"", "/abs/path"},
      {"XDG_DESKTOP_DIR=\"$HOME\"", "/home/u"},
      {"XDG_DESKTOP_DIR=\"$HOMEWORK/x\"", nullptr},
      {"XDG_DESKTOP_DIR=\"relative\"", nullptr},
      {"XDG_DESKTOP_DIR=\"$HOME/unterminated", nullptr},
      {"XDG_DESKTOP_DIR=$HOME/unquoted", nullptr},
      {"XDG_DESKTOP_DIRX=\"/wrong/key\"", nullptr},
      {"#XDG_DESKTOP_DIR=\"/commented\"", nullptr},
      {"XDG_DESKTOP_DIR=\"/first\"\nXDG_DESKTOP_DIR=\"/second\"\n", "/second"},
      {"XDG_DESKTOP_DIR=\"/kept\"\nXDG_DESKTOP_DIR=\"bad\"\n", "/kept"},
      {"XDG_MUSIC_DIR=\"/music\"\r\nXDG_DESKTOP_DIR=\"/d\"\r\n", "/d"},
      {"", nullptr},
      {"\"\"\"\\", nullptr},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.contents);
    const std::optional<FilePath> found = ParseXDGUserDirsFile(test_case.contents, "DESKTOP", home);
    if (test_case.expected) {
      // ASSERT rather than EXPECT, since the next line dereferences the optional.
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->value(), test_case.expected);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
}

}  // namespace
}  // namespace base
