/*
 * Escapes a text byte by byte: a fixed set of bytes is refused, and each of those becomes three
 * characters, so the result may outgrow the reserved size.
 */
#include "engine/net/escape.h"

namespace net {

namespace {

bool NeedsEscape(unsigned char byte) {
  if (byte <= 0x20 || byte >= 0x7F)
    return true;
  switch (byte) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string EscapeExternalHandlerValue(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!NeedsEscape(byte)) {
      escaped.push_back(c);
      continue;
    }
    escaped.push_back('%');
    // The high half comes first: 0xC3 gives 12 and 3, so "%C3". The unsigned byte keeps both
    // indexes within 0 to 15.
    escaped.push_back(kHexDigits[byte >> 4]);
    escaped.push_back(kHexDigits[byte & 0xF]);
  }
  return escaped;
}

}  // namespace net
