/*
 * Turns CSS colour text into one 32-bit value with alpha in the top byte, then red, green and
 * blue. ParseCssColor trims the text and chooses a path by its first or last character:
 * hexadecimal digits, a function, or a name. Functions are split into three components and an
 * optional alpha, each read as a number with a unit, then converted by the rgb, hsl or hwb rules.
 * Failure at any step returns false or nullopt up the chain, and the caller's output is written
 * only on success.
 */
#include "engine/content/css_color_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/string_util.h"

namespace content {
namespace {

// `rgb` is 0xRRGGBB with an empty top byte; LookUpNamedColor adds the opaque alpha.
struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};

// Sorted by name, for a binary search.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xA9A9A9},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"grey", 0x808080},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};
// "transparent" is not among these, since its alpha is zero and the table holds only opaque
// colours.
static_assert(std::size(kNamedColors) == 148);
// The binary search would silently miss names if an entry were out of place, so a wrongly placed
// addition stops the build instead.
static_assert(std::is_sorted(std::begin(kNamedColors),
                             std::end(kNamedColors),
                             [](const NamedColor& a, const NamedColor& b) {
                               return a.name < b.name;
                             }));

constexpr uint32_t kOpaque = 0xFF000000;

// A fixed set that does not depend on the locale. SplitArguments spells out the same five
// characters in its search for inner space, so the two must change together.
bool IsCssSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Returns a narrower view of the same characters, without copying. Text that is all space becomes
// empty.
std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsCssSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsCssSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

uint32_t MakeArgb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  // Each argument must already be at most 255, or its high bits would spill into the neighbouring
  // channel.
  return alpha << 24 | red << 16 | green << 8 | blue;
}

// `digits` without the "#": 3, 4, 6 or 8 hexadecimal digits, red first and alpha last.
bool ParseHexDigits(std::string_view digits, uint32_t* argb) {
  // Alpha starts opaque and keeps that value when the text has only 3 or 6 digits.
  uint32_t channels[4] = {0, 0, 0, 0xFF};
  const size_t length = digits.size();
  if (length != 3 && length != 4 && length != 6 && length != 8)
    return false;
  const size_t per_channel = length <= 4 ? 1 : 2;
  // The bound gives the number of channels present: 3 or 6 digits fill three, 4 or 8 fill all
  // four.
  for (size_t channel = 0; channel * per_channel < length; ++channel) {
    uint32_t value = 0;
    for (size_t i = 0; i < per_channel; ++i) {
      const int digit = base::HexDigitToInt(digits[channel * per_channel + i]);
      if (digit < 0)
        return false;
      value = value * 16 + static_cast<uint32_t>(digit);
    }
    // A single digit stands for itself doubled, which is a multiplication by 17: "a" is 10, giving
    // 170 or 0xAA, and "f" gives 255.
    channels[channel] = per_channel == 1 ? value * 17 : value;
  }
  *argb = MakeArgb(channels[3], channels[0], channels[1], channels[2]);
  return true;
}

// `name` must be in lower case already, as the table is; ParseCssColor sees to that.
bool LookUpNamedColor(const std::string& name, uint32_t* argb) {
  if (name == "transparent") {
    *argb = 0;
    return true;
  }
  const auto* entry = std::lower_bound(
      std::begin(kNamedColors), std::end(kNamedColors), name,
      [](const NamedColor& color, const std::string& wanted) { return color.name < wanted; });
  // lower_bound gives the first entry not less than the name, which need not be equal: "blu" lands
  // on "blue" and is refused. The end test must come first, as a name past "yellowgreen" has no
  // entry to read.
  if (entry == std::end(kNamedColors) || entry->name != name)
    return false;
  *argb = kOpaque | entry->rgb;
  return true;
}

// One parsed argument. The kind is kept so that each colour function can refuse the units it does
// not take; percentages stay as written, 50 for "50%".
struct Component {
  enum class Kind { kNumber, kPercentage, kAngle };
  Kind kind = Kind::kNumber;
  // Degrees for angles.
  double value = 0;
};

// A CSS <number>, <percentage> or <angle>.
std::optional<Component> ParseComponent(std::string_view token) {
  // Scans by hand to find where the number ends, since the rest of the token is its unit.
  // from_chars then converts exactly that span.
  size_t end = 0;
  if (end < token.size() && (token[end] == '+' || token[end] == '-'))
    ++end;
  const size_t digits_start = end;
  size_t digit_count = 0;
  while (end < token.size() && token[end] >= '0' && token[end] <= '9') {
    ++end;
    ++digit_count;
  }
  if (end < token.size() && token[end] == '.') {
    ++end;
    while (end < token.size() && token[end] >= '0' && token[end] <= '9') {
      ++end;
      ++digit_count;
    }
  }
  // Refuses an empty token, a lone sign or point, and words. Past here the token has at least one
  // character, which the look at token[0] below relies on.
  if (digit_count == 0)
    return std::nullopt;
  // The "e" belongs to the number only if a digit follows, perhaps after a sign: "1e2" is 100,
  // while in "2em" the scan stops before "em", which is then refused as a unit.
  if (end < token.size() && (token[end] == 'e' || token[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < token.size() && (token[exponent] == '+' || token[exponent] == '-'))
      ++exponent;
    if (exponent < token.size() && token[exponent] >= '0' && token[exponent] <= '9') {
      end = exponent;
      while (end < token.size() && token[end] >= '0' && token[end] <= '9')
        ++end;
    }
  }
  // from_chars takes no leading '+'.
  const size_t number_start = token[0] == '+' ? digits_start : 0;
  double number = 0;
  const auto [parsed_end, error] =
      std::from_chars(token.data() + number_start, token.data() + end, number);
  // The conversion must use up the whole scanned span, and a value too large for a double, such as
  // "1e999", is refused rather than becoming infinity.
  if (error != std::errc() || parsed_end != token.data() + end || !std::isfinite(number))
    return std::nullopt;

  // Units are matched in any case, so "90DEG" works. A space cannot come before the unit, because
  // tokens are split on space beforehand.
  const std::string unit = base::ToLowerASCII(token.substr(end));
  if (unit.empty())
    return Component{Component::Kind::kNumber, number};
  if (unit == "%")
    return Component{Component::Kind::kPercentage, number};
  if (unit == "deg")
    return Component{Component::Kind::kAngle, number};
  // 400 gradians make a full circle, so 100grad becomes 90 degrees.
  if (unit == "grad")
    return Component{Component::Kind::kAngle, number * 0.9};
  if (unit == "rad")
    return Component{Component::Kind::kAngle, number * 180.0 / std::numbers::pi};
  if (unit == "turn")
    return Component{Component::Kind::kAngle, number * 360.0};
  return std::nullopt;
}

// Holds views into the text given to ParseCssColor, so it must not outlive that text.
struct FunctionArguments {
  // Comma-separated (the legacy syntax).
  bool legacy = false;
  // Exactly three once SplitArguments has succeeded; the colour parsers index 0 to 2 without
  // checking.
  std::vector<std::string_view> components;
  // Empty when no alpha was written, which ParseAlpha reads as opaque.
  std::optional<std::string_view> alpha;
};

// Runs of space count as one separator and never yield an empty token. Tokens are added to
// whatever the vector already holds.
void SplitOnSpace(std::string_view text, std::vector<std::string_view>* tokens) {
  size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && IsCssSpace(text[start]))
      ++start;
    size_t end = start;
    while (end < text.size() && !IsCssSpace(text[end]))
      ++end;
    if (end > start)
      tokens->push_back(text.substr(start, end - start));
    start = end;
  }
}

// The arguments between the parentheses: three components and an optional alpha.
std::optional<FunctionArguments> SplitArguments(std::string_view inside) {
  FunctionArguments arguments;
  // A single comma anywhere selects the legacy form, and the two syntaxes may not be mixed: "1, 2,
  // 3 / 0.5" is refused.
  if (inside.find(',') != std::string_view::npos) {
    if (inside.find('/') != std::string_view::npos)
      return std::nullopt;
    arguments.legacy = true;
    size_t start = 0;
    while (true) {
      const size_t comma = inside.find(',', start);
      // For the last part `comma` is npos, and the subtraction gives a count far past the end,
      // which substr cuts to what is left.
      std::string_view part = TrimSpace(inside.substr(start, comma - start));
      // An empty part catches doubled and trailing commas; inner space catches "1 2, 3, 4", where
      // a comma is missing.
      if (part.empty() || part.find_first_of(" \t\n\r\f") != std::string_view::npos)
        return std::nullopt;
      arguments.components.push_back(part);
      if (comma == std::string_view::npos)
        break;
      start = comma + 1;
    }
    // In the legacy form the alpha is simply a fourth value. With five, nothing is moved and the
    // count check at the end refuses them.
    if (arguments.components.size() == 4) {
      arguments.alpha = arguments.components.back();
      arguments.components.pop_back();
    }
  } else {
    const size_t slash = inside.find('/');
    // Without a slash, npos as the length takes all the text as components.
    SplitOnSpace(inside.substr(0, slash), &arguments.components);
    if (slash != std::string_view::npos) {
      std::vector<std::string_view> alpha;
      SplitOnSpace(inside.substr(slash + 1), &alpha);
      // Exactly one token must follow the slash, so both "1 2 3 /" and "1 2 3 / 0.5 0.5" fail. A
      // second slash inside the token is refused later, as an unknown unit.
      if (alpha.size() != 1)
        return std::nullopt;
      arguments.alpha = alpha.front();
    }
  }
  if (arguments.components.size() != 3)
    return std::nullopt;
  return arguments;
}

uint32_t ToChannel(double value) {
  // Clamping comes first, so that a negative value never reaches the unsigned cast. Halves round
  // up: 127.5 becomes 128.
  return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

double ClampUnit(double value) {
  return std::clamp(value, 0.0, 1.0);
}

// The alpha byte of an optional alpha argument.
std::optional<uint32_t> ParseAlpha(const std::optional<std::string_view>& text) {
  if (!text)
    return 0xFF;
  std::optional<Component> alpha = ParseComponent(*text);
  if (!alpha || alpha->kind == Component::Kind::kAngle)
    return std::nullopt;
  // "50%" and "0.5" both come to 0.5, then 127.5, then the byte 128. Values outside 0 to 1 are
  // clamped below, not refused.
  const double unit =
      alpha->kind == Component::Kind::kPercentage ? alpha->value / 100.0 : alpha->value;
  return ToChannel(ClampUnit(unit) * 255.0);
}

std::optional<double> ParseHue(std::string_view text) {
  std::optional<Component> hue = ParseComponent(text);
  // A plain number is taken as degrees; only a percentage is refused.
  if (!hue || hue->kind == Component::Kind::kPercentage)
    return std::nullopt;
  // fmod keeps the sign of its input, so -390 gives -30, and adding 360 brings it to 330. HslToRgb
  // needs a hue that is not negative.
  double degrees = std::fmod(hue->value, 360.0);
  if (degrees < 0)
    degrees += 360.0;
  return degrees;
}

// A percentage as a fraction from 0 to 1.
std::optional<double> ParsePercentage(std::string_view text) {
  std::optional<Component> percentage = ParseComponent(text);
  // The percent sign is required, so "hsl(120 100 50)" is refused. An amount such as 150% is
  // clamped to 1.
  if (!percentage || percentage->kind != Component::Kind::kPercentage)
    return std::nullopt;
  return ClampUnit(percentage->value / 100.0);
}

// Red, green and blue from 0 to 1.
void HslToRgb(double hue, double saturation, double lightness, double rgb[3]) {
  // The farthest a channel moves from the lightness in either direction; it is zero for black and
  // white, whatever the saturation.
  const double chroma = saturation * std::min(lightness, 1.0 - lightness);
  const double offsets[3] = {0, 8, 4};
  for (int i = 0; i < 3; ++i) {
    // Places the hue on a circle of 12 steps of 30 degrees, shifted for each channel. For hue 120,
    // full saturation and lightness 0.5, k is 4, 0 and 8; the next line then gives 0, 1 and 0,
    // pure green.
    const double k = std::fmod(offsets[i] + hue / 30.0, 12.0);
    rgb[i] = lightness - chroma * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
  }
}

bool ParseRgb(const FunctionArguments& arguments, uint32_t* argb) {
  std::optional<Component> channels[3];
  for (int i = 0; i < 3; ++i) {
    channels[i] = ParseComponent(arguments.components[i]);
    // All three channels must be of the first one's kind, so "rgb(100%, 0, 0)" is refused. The
    // alpha is parsed separately and may be of the other kind.
    if (!channels[i] || channels[i]->kind == Component::Kind::kAngle ||
        channels[i]->kind != channels[0]->kind) {
      return false;
    }
  }
  std::optional<uint32_t> alpha = ParseAlpha(arguments.alpha);
  if (!alpha)
    return false;
  uint32_t bytes[3];
  for (int i = 0; i < 3; ++i) {
    // Percentages are scaled to 255 here, 50% becoming 127.5 and then 128. Plain numbers are
    // already on that scale, and ToChannel clamps them.
    const double value = channels[i]->kind == Component::Kind::kPercentage
                             ? std::clamp(channels[i]->value, 0.0, 100.0) / 100.0 * 255.0
                             : channels[i]->value;
    bytes[i] = ToChannel(value);
  }
  *argb = MakeArgb(*alpha, bytes[0], bytes[1], bytes[2]);
  return true;
}

bool ParseHsl(const FunctionArguments& arguments, uint32_t* argb) {
  std::optional<double> hue = ParseHue(arguments.components[0]);
  std::optional<double> saturation = ParsePercentage(arguments.components[1]);
  std::optional<double> lightness = ParsePercentage(arguments.components[2]);
  std::optional<uint32_t> alpha = ParseAlpha(arguments.alpha);
  // Every part is checked before any conversion, so a bad alpha fails the colour as surely as a
  // bad hue.
  if (!hue || !saturation || !lightness || !alpha)
    return false;
  double rgb[3];
  HslToRgb(*hue, *saturation, *lightness, rgb);
  *argb = MakeArgb(*alpha, ToChannel(rgb[0] * 255.0), ToChannel(rgb[1] * 255.0),
                   ToChannel(rgb[2] * 255.0));
  return true;
}

bool ParseHwb(const FunctionArguments& arguments, uint32_t* argb) {
  // hwb has no comma form, unlike rgb and hsl.
  if (arguments.legacy)
    return false;
  std::optional<double> hue = ParseHue(arguments.components[0]);
  std::optional<double> whiteness = ParsePercentage(arguments.components[1]);
  std::optional<double> blackness = ParsePercentage(arguments.components[2]);
  std::optional<uint32_t> alpha = ParseAlpha(arguments.alpha);
  if (!hue || !whiteness || !blackness || !alpha)
    return false;
  double rgb[3];
  // White and black together leave no room for the hue, so only their ratio counts: 60% and 60%
  // give 0.6 / 1.2 = 0.5, a mid grey. The sum is at least 1 here, so the division cannot be by
  // zero.
  if (*whiteness + *blackness >= 1.0) {
    const double gray = *whiteness / (*whiteness + *blackness);
    rgb[0] = rgb[1] = rgb[2] = gray;
  } else {
    HslToRgb(*hue, 1.0, 0.5, rgb);
    // Squeezes the pure hue into the range from whiteness to 1 minus blackness. For red with 20%
    // of each, red is 1 * 0.6 + 0.2 = 0.8, or 204, and the other two are 0.2, or 51.
    for (double& channel : rgb)
      channel = channel * (1.0 - *whiteness - *blackness) + *whiteness;
  }
  *argb = MakeArgb(*alpha, ToChannel(rgb[0] * 255.0), ToChannel(rgb[1] * 255.0),
                   ToChannel(rgb[2] * 255.0));
  return true;
}

bool ParseColorFunction(std::string_view text, uint32_t* argb) {
  const size_t open = text.find('(');
  // `text` must not be empty, since back() is read; ParseCssColor has checked that. With both
  // brackets present the text has at least two characters, so the length less `open` and 2 below
  // cannot wrap.
  if (open == std::string_view::npos || text.back() != ')')
    return false;
  const std::string name = base::ToLowerASCII(text.substr(0, open));
  std::optional<FunctionArguments> arguments =
      SplitArguments(text.substr(open + 1, text.size() - open - 2));
  if (!arguments)
    return false;
  // The two names are synonyms: either takes an alpha or leaves it out, in both syntaxes. A space
  // before the bracket stays in `name` and matches nothing.
  if (name == "rgb" || name == "rgba")
    return ParseRgb(*arguments, argb);
  if (name == "hsl" || name == "hsla")
    return ParseHsl(*arguments, argb);
  if (name == "hwb")
    return ParseHwb(*arguments, argb);
  return false;
}

}  // namespace

bool ParseCssColor(std::string_view text, uint32_t* argb) {
  text = TrimSpace(text);
  if (text.empty())
    return false;
  // The first character is tested before the last, so text that starts with "#" is never tried as
  // a function or a name.
  if (text.front() == '#')
    return ParseHexDigits(text.substr(1), argb);
  if (text.back() == ')')
    return ParseColorFunction(text, argb);
  // Lowering the case here is what makes "Red" match the lower-case table.
  return LookUpNamedColor(base::ToLowerASCII(text), argb);
}

}  // namespace content
