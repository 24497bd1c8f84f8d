#include "engine/net/http_byte_range.h"

#include <charconv>
#include <optional>

#include "engine/base/string_util.h"

namespace net {

namespace {

constexpr std::string_view kBytesUnit = "bytes=";

// A whole decimal number and nothing else; none for an empty text, a sign or an overflow.
std::optional<uint64_t> ParsePosition(std::string_view text) {
  text = base::TrimWhitespaceASCII(text, base::TRIM_ALL);
  if (text.empty())
    return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

}  // namespace

std::string HttpByteRange::ContentRange(uint64_t body_size) const {
  return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
         std::to_string(body_size);
}

bool ResolveHttpByteRange(std::string_view header, uint64_t body_size, HttpByteRange* range) {
  header = base::TrimWhitespaceASCII(header, base::TRIM_ALL);
  if (header.size() < kBytesUnit.size() ||
      base::ToLowerASCII(header.substr(0, kBytesUnit.size())) != kBytesUnit) {
    return false;
  }
  const std::string_view range_set = header.substr(kBytesUnit.size());
  const size_t dash = range_set.find('-');
  if (dash == std::string_view::npos || range_set.find(',') != std::string_view::npos)
    return false;
  const std::string_view first_text = range_set.substr(0, dash);
  const std::string_view last_text = range_set.substr(dash + 1);
  if (base::TrimWhitespaceASCII(first_text, base::TRIM_ALL).empty()) {
    const std::optional<uint64_t> count = ParsePosition(last_text);
    if (!count || *count == 0 || body_size == 0)
      return false;
    range->first = *count >= body_size ? 0 : body_size - *count;
    range->last = body_size - 1;
    return true;
  }
  const std::optional<uint64_t> first = ParsePosition(first_text);
  if (!first || *first >= body_size)
    return false;
  uint64_t last = body_size - 1;
  if (!base::TrimWhitespaceASCII(last_text, base::TRIM_ALL).empty()) {
    const std::optional<uint64_t> given = ParsePosition(last_text);
    if (!given || *given < *first)
      return false;
    last = std::min(*given, last);
  }
  range->first = *first;
  range->last = last;
  return true;
}

std::string UnsatisfiedContentRange(uint64_t body_size) {
  return "bytes */" + std::to_string(body_size);
}

}  // namespace net
