// Colours as scripts give and receive them (window and page background colours among them).
//
//   uint32_t color = ParseHexColor("#80ff0000");              // 0x80FF0000, half-transparent red
//   ColorToTextWithAlpha(color, /*with_prefix=*/true);        // "#80ff0000" again
//   ColorToHexText(color);                                    // "#ff0000"
//
// A colour is 32 bits: alpha in bits 24-31, then red, green and blue.
//
// Scripts see alpha first: "#ARGB" and "#AARRGGBB" are read with alpha as the first digits
// (unlike CSS, which puts alpha last in its 5- and 9-character forms), and ColorToTextWithAlpha
// writes alpha first, so that what it writes parses back to the same colour. Every other text
// (the 4- and 7-character forms, colour names, rgb(), hsl(), ...) is read as CSS reads it.
//
// Threading: pure functions; any thread.
#ifndef SRC_STARTUP_COLOR_TEXT_H_
#define SRC_STARTUP_COLOR_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace brindlex {

// The colour that a text that is no colour reads as: opaque white. A script cannot tell it from
// "white".
inline constexpr uint32_t kInvalidColorText = 0xFFFFFFFF;

// The prefix that ColorToTextWithAlpha puts in front when asked to.
inline constexpr std::string_view kColorTextPrefix = "#";

uint32_t ParseHexColor(std::string_view text);

// "#rrggbb" (lower-case digits); alpha is ignored.
std::string ColorToHexText(uint32_t color);

// "aarrggbb" (lower-case digits), after kColorTextPrefix when `with_prefix` is set; with the
// prefix, ParseHexColor reads it back as `color`.
std::string ColorToTextWithAlpha(uint32_t color, bool with_prefix);

}  // namespace brindlex

#endif  // SRC_STARTUP_COLOR_TEXT_H_
