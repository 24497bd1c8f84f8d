// CSS colour values, parsed as the web engine's CSS parser reads a <color> in a style sheet.
//
// Accepted, ASCII case-insensitively and with white space around the value:
// - hexadecimal: #rgb, #rgba, #rrggbb, #rrggbbaa (alpha last, as CSS has it);
// - the 148 named colours and "transparent";
// - rgb() / rgba(): three numbers (0-255) or three percentages, then an optional alpha (a number
//   from 0 to 1 or a percentage), comma-separated, or space-separated with "/ alpha";
// - hsl() / hsla(): a hue (a number of degrees, or with a deg, grad, rad or turn unit) and two
//   percentages, then an optional alpha, in either syntax;
// - hwb(): a hue, whiteness and blackness percentages, optional "/ alpha", space-separated.
// Components out of range are clamped; channels are rounded to the nearest integer.
//
// Why not a library: no packaged C or C++ library parses CSS colours on their own, and the
// engines that do are far more than this needs.
//
// Threading: pure functions; any thread.
#ifndef ENGINE_CONTENT_CSS_COLOR_PARSER_H_
#define ENGINE_CONTENT_CSS_COLOR_PARSER_H_

#include <cstdint>
#include <string_view>

namespace content {

// True and `argb` set (alpha in bits 24-31, then red, green, blue) when `text` is a CSS colour;
// false, `argb` untouched, otherwise.
bool ParseCssColor(std::string_view text, uint32_t* argb);

}  // namespace content

#endif  // ENGINE_CONTENT_CSS_COLOR_PARSER_H_
