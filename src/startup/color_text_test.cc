/*
 * Checks the colour functions in both directions: parsing against a table of forms, the white
 * fallback for texts that are no colour, and the two writers. What the writers produce is also
 * parsed again, which shows where alpha survives the trip and where it is lost.
 */
#include "src/startup/color_text.h"

#include <gtest/gtest.h>

namespace brindlex {
namespace {

// In "#8f00" the first digit is alpha: it moves to the end as "#f008", and CSS doubles each digit,
// giving alpha 0x88 and full red.
TEST(ColorTextTest, ParseHexColorReadsAlphaFirst) {
  struct Case {
    const char* text;
    uint32_t color;
  };
  constexpr Case kCases[] = {
      // Alpha first: #ARGB and #AARRGGBB.
      {"#80ff0000", 0x80FF0000},
      {"#8f00", 0x88FF0000},
      {"#00000000", 0x00000000},
      {"#FF123456", 0xFF123456},
      // The other hexadecimal forms are CSS's.
      {"#f00", 0xFFFF0000},
      {"#ff0000", 0xFFFF0000},
      // Names and functional notations go through CSS unchanged.
      {"blue", 0xFF0000FF},
      {"rgba(255, 0, 0, 0.5)", 0x80FF0000},
      {"transparent", 0x00000000},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.text);
    EXPECT_EQ(ParseHexColor(test_case.text), test_case.color);
  }
}

// "#80ff00zz" has the nine characters of an alpha form but two that are not hex digits, so it
// reaches the CSS parser unreordered and is refused there.
TEST(ColorTextTest, TextsThatAreNoColourReadAsOpaqueWhite) {
  for (const char* text : {"#80ff00zz", "#ff0000zz", "no colour", "", "#12"})
    EXPECT_EQ(ParseHexColor(text), kInvalidColorText) << text;
  // Indistinguishable from white itself.
  EXPECT_EQ(ParseHexColor("white"), kInvalidColorText);
}

TEST(ColorTextTest, HexTextIgnoresAlpha) {
  EXPECT_EQ(ColorToHexText(0xFF12ABEF), "#12abef");
  EXPECT_EQ(ColorToHexText(0x0012ABEF), "#12abef");
  EXPECT_EQ(ParseHexColor(ColorToHexText(0x4012ABEF)), 0xFF12ABEFu);
}

TEST(ColorTextTest, TextWithAlphaRoundTrips) {
  // 0x01020304 has four different bytes with leading zeros, so swapped channels or lost padding
  // would show.
  for (uint32_t color : {0x80FF0000u, 0xFF00FF00u, 0x000000FFu, 0x00000000u, 0xFFFFFFFFu,
                         0x01020304u, 0xFE7F3A9Bu}) {
    SCOPED_TRACE(testing::Message() << std::hex << color);
    const std::string text = ColorToTextWithAlpha(color, /*with_prefix=*/true);
    EXPECT_EQ(text.size(), 9u);
    EXPECT_EQ(ParseHexColor(text), color);
  }
  EXPECT_EQ(ColorToTextWithAlpha(0x80FF0000, /*with_prefix=*/true), "#80ff0000");
  EXPECT_EQ(ColorToTextWithAlpha(0x80FF0000, /*with_prefix=*/false), "80ff0000");
}

}  // namespace
}  // namespace brindlex
