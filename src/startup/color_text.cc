#include "src/startup/color_text.h"

#include <cstdio>

#include "engine/base/string_util.h"
#include "engine/content/css_color_parser.h"

namespace brindlex {
namespace {

// Red, green, blue.
constexpr char kHexTextFormat[] = "#%02x%02x%02x";
// Alpha, red, green, blue: the order in which ParseHexColor reads its 9-character form.
constexpr char kTextWithAlphaFormat[] = "%02x%02x%02x%02x";
static_assert(sizeof(kHexTextFormat) - 1 <= 13 && sizeof(kTextWithAlphaFormat) - 1 <= 16);

unsigned Alpha(uint32_t color) {
  return color >> 24;
}
unsigned Red(uint32_t color) {
  return (color >> 16) & 0xFF;
}
unsigned Green(uint32_t color) {
  return (color >> 8) & 0xFF;
}
unsigned Blue(uint32_t color) {
  return color & 0xFF;
}

// "#ARGB" and "#AARRGGBB" with alpha moved to the end, where CSS reads it; any other text as it
// is.
std::string MoveAlphaLast(std::string_view text) {
  if (text.empty() || text.front() != '#' || (text.size() != 5 && text.size() != 9))
    return std::string(text);
  for (char c : text.substr(1)) {
    if (!base::IsHexDigit(c))
      return std::string(text);
  }
  const size_t digits = (text.size() - 1) / 4;
  std::string moved = "#";
  moved += text.substr(1 + digits);
  moved += text.substr(1, digits);
  return moved;
}

}  // namespace

uint32_t ParseHexColor(std::string_view text) {
  uint32_t color = 0;
  if (!content::ParseCssColor(MoveAlphaLast(text), &color))
    return kInvalidColorText;
  return color;
}

std::string ColorToHexText(uint32_t color) {
  char text[sizeof("#rrggbb")];
  std::snprintf(text, sizeof(text), kHexTextFormat, Red(color), Green(color), Blue(color));
  return text;
}

std::string ColorToTextWithAlpha(uint32_t color, bool with_prefix) {
  char text[sizeof("aarrggbb")];
  std::snprintf(text, sizeof(text), kTextWithAlphaFormat, Alpha(color), Red(color), Green(color),
                Blue(color));
  return with_prefix ? std::string(kColorTextPrefix) + text : std::string(text);
}

}  // namespace brindlex
