/*
 * Checks ParseCssColor against two tables, one of texts with the exact ARGB value each must give
 * and one of texts that must be refused. Both tests go through a helper that turns the bool and
 * the out-parameter into an optional, and that checks on every refusal that the caller's colour
 * was left alone. New syntax needs a new row, not new code.
 */
#include "engine/content/css_color_parser.h"

#include <gtest/gtest.h>

#include <optional>

namespace content {
namespace {

std::optional<uint32_t> Parse(std::string_view text) {
  // An arbitrary starting value that makes a stray write by a failed parse visible.
  uint32_t color = 0x12345678;
  if (!ParseCssColor(text, &color)) {
    EXPECT_EQ(color, 0x12345678u) << "a failed parse changed the colour: " << text;
    return std::nullopt;
  }
  return color;
}

TEST(CssColorParserTest, AcceptedForms) {
  struct Case {
    const char* text;
    uint32_t argb;
  };
  // Alpha is scaled to 255 and rounded: 0.5 gives 127.5, so 0x80; 25% gives 63.75, so 0x40; 0.2
  // gives 51, 0x33. In rgb(300, -20, 127.6) the channels become 255, 0 and 128.
  constexpr Case kCases[] = {
      {"#f00", 0xFFFF0000},
      {"#F00", 0xFFFF0000},
      {"#f008", 0x88FF0000},
      {"#00ff00", 0xFF00FF00},
      {"#11223344", 0x44112233},
      {"  #abc\t", 0xFFAABBCC},
      {"red", 0xFFFF0000},
      {"RebeccaPurple", 0xFF663399},
      {"aliceblue", 0xFFF0F8FF},
      {"yellowgreen", 0xFF9ACD32},
      {"transparent", 0x00000000},
      {"rgb(255, 0, 0)", 0xFFFF0000},
      {"rgba(0,0,255,0.5)", 0x800000FF},
      {"RGB(0 128 255)", 0xFF0080FF},
      {"rgb(0 128 255 / 25%)", 0x400080FF},
      {"rgb(0 0 0/1)", 0xFF000000},
      {"rgb(100%, 50%, 0%)", 0xFFFF8000},
      {"rgb(300, -20, 127.6)", 0xFFFF0080},
      {"rgb(1e2, +5, .5e1)", 0xFF640505},
      {"rgba(1, 2, 3, 2)", 0xFF010203},
      {"rgb(1, 2, 3, -1)", 0x00010203},
      {"hsl(0, 100%, 50%)", 0xFFFF0000},
      {"hsl(120deg 100% 25%)", 0xFF008000},
      {"hsla(240, 100%, 50%, 0.2)", 0x330000FF},
      {"hsl(0.5turn 100% 50% / 50%)", 0x8000FFFF},
      {"hsl(-120, 100%, 50%)", 0xFF0000FF},
      {"hsl(0, 0%, 100%)", 0xFFFFFFFF},
      {"hwb(0 0% 0%)", 0xFFFF0000},
      {"hwb(120 50% 50% / 0.5)", 0x80808080},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.text);
    std::optional<uint32_t> color = Parse(test_case.text);
    // Stops at the first refused row, since reading an empty optional below would be undefined.
    ASSERT_TRUE(color);
    EXPECT_EQ(*color, test_case.argb) << std::hex << *color;
  }
}

TEST(CssColorParserTest, RefusedForms) {
  for (const char* text : {
           "",
           "   ",
           "#",
           "#ff",
           "#fffff",
           "#fffffff",
           "#ggg",
           "#ff00zz",
           "notacolor",
           "redd",
           "rgb(1, 2)",
           "rgb(1, 2, 3, 4, 5)",
           "rgb(1 2 3 4)",
           "rgb(1, 2 3)",
           "rgb(1, 2, 3 / 1)",
           "rgb(1%, 2, 3)",
           "rgb(1deg, 2, 3)",
           "rgb(1, 2, 3",
           "rgb (1, 2, 3)",
           "rgb(a, b, c)",
           "rgb(1,,2,3)",
           "rgb(nan, 0, 0)",
           "rgb(1e999, 0, 0)",
           "hsl(0, 100, 50)",
           "hsl(0%, 100%, 50%)",
           "hsl(0 100% 50% / 1deg)",
           "hwb(0, 0%, 0%)",
           "lab(50 0 0)",
           "currentcolor",
           "rgb(1 2 3 / )",
           "rgb(1 2 3 / 4 5)",
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Parse(text));
  }
}

}  // namespace
}  // namespace content
