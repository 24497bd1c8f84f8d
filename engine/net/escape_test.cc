/*
 * Runs a table of texts through the escaping and compares each result with the expected text,
 * covering bytes that are escaped, bytes that stay and a two-byte UTF-8 character.
 */
#include "engine/net/escape.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(EscapeExternalHandlerValueTest, EscapesWhatAHandlerCouldSplit) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"mailto:someone@example.com?subject=Hi", "mailto:someone@example.com?subject=Hi"},
      {"app:open file", "app:open%20file"},
      {"app:\"a\"|b^c`d{e}<f>\\g", "app:%22a%22%7Cb%5Ec%60d%7Be%7D%3Cf%3E%5Cg"},
      {"app:a\nb\tc\x7f", "app:a%0Ab%09c%7F"},
      // Already escaped text and fragments stay as they are.
      {"app:a%20b#frag", "app:a%20b#frag"},
      {"app:\xC3\xA9", "app:%C3%A9"},
  };
  // The input is printed on failure, since the cases have no names.
  for (const Case& c : cases)
    EXPECT_EQ(EscapeExternalHandlerValue(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace net
