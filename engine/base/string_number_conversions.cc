/*
 * Each integer parser here funnels into ParseInteger, which strips an optional plus, hands the
 * rest to std::from_chars and succeeds only if every character was consumed. StringToDouble
 * follows the same steps and adds a look at the last character and a finiteness test. Results are
 * built in a local variable and copied or moved out only on success, which is what keeps the
 * caller's output unchanged on failure. Formatting goes through std::to_chars into stack buffers
 * large enough for the longest possible value.
 */
#include "engine/base/string_number_conversions.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/base/string_util.h"

// std::from_chars/std::to_chars rather than strtol/strtod: they neither skip white space nor
// consult the locale, and they report overflow directly.

namespace base {

namespace {

// std::from_chars takes no '+'. Strips one, and answers false when another sign follows it.
bool StripOptionalPlus(std::string_view* input) {
  if (input->empty() || input->front() != '+')
    return true;
  input->remove_prefix(1);
  // A lone "+" passes here with an empty rest, so callers must test for emptiness afterwards.
  // "++1" also passes, and from_chars then refuses the second plus.
  return input->empty() || input->front() != '-';
}

template <typename Number>
bool ParseInteger(std::string_view input, int base, Number* output) {
  if (!StripOptionalPlus(&input) || input.empty())
    return false;
  Number value{};
  const char* end = input.data() + input.size();
  const auto [stop, error] = std::from_chars(input.data(), end, value, base);
  // Overflow shows up in `error`, trailing text in `stop`: "12abc" parses as 12 but stops at 'a'.
  // For unsigned types from_chars takes no minus, so even "-0" fails.
  if (error != std::errc() || stop != end)
    return false;
  *output = value;
  return true;
}

template <typename Number>
std::string FormatInteger(Number value) {
  // The longest 64-bit values, such as "-9223372036854775808", take 20 characters, so to_chars
  // cannot run out of room and its error code needs no test.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

}  // namespace

bool StringToInt(std::string_view input, int* output) {
  return ParseInteger(input, 10, output);
}

bool StringToUint(std::string_view input, unsigned* output) {
  return ParseInteger(input, 10, output);
}

bool StringToInt64(std::string_view input, int64_t* output) {
  return ParseInteger(input, 10, output);
}

bool StringToUint64(std::string_view input, uint64_t* output) {
  return ParseInteger(input, 10, output);
}

bool StringToSizeT(std::string_view input, size_t* output) {
  return ParseInteger(input, 10, output);
}

bool StringToDouble(std::string_view input, double* output) {
  // from_chars would take "inf" and "nan"; a number from outside must be a number.
  if (!StripOptionalPlus(&input) || input.empty() ||
      !(IsAsciiDigit(input.back()) || input.back() == '.'))
    return false;
  double value = 0;
  const char* end = input.data() + input.size();
  const auto [stop, error] = std::from_chars(input.data(), end, value, std::chars_format::general);
  if (error != std::errc() || stop != end || !std::isfinite(value))
    return false;
  *output = value;
  return true;
}

bool HexStringToUInt64(std::string_view input, uint64_t* output) {
  // ParseInteger would accept a leading plus, so signs are refused before it is called. "0x10"
  // fails there, because parsing stops at the 'x'.
  if (!input.empty() && (input.front() == '+' || input.front() == '-'))
    return false;
  return ParseInteger(input, 16, output);
}

bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output) {
  if (input.size() % 2 != 0)
    return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(input.size() / 2);
  for (size_t i = 0; i < input.size(); i += 2) {
    uint8_t byte = 0;
    const std::string_view pair = input.substr(i, 2);
    // Both characters must be consumed: "0g" yields 0 but stops after one digit, and a sign is
    // refused because the target is unsigned.
    const auto [stop, error] = std::from_chars(pair.data(), pair.data() + 2, byte, 16);
    if (error != std::errc() || stop != pair.data() + 2)
      return false;
    bytes.push_back(byte);
  }
  *output = std::move(bytes);
  return true;
}

std::string NumberToString(int value) {
  return FormatInteger(value);
}
std::string NumberToString(unsigned value) {
  return FormatInteger(value);
}
std::string NumberToString(long value) {
  return FormatInteger(value);
}
std::string NumberToString(unsigned long value) {
  return FormatInteger(value);
}
std::string NumberToString(long long value) {
  return FormatInteger(value);
}
std::string NumberToString(unsigned long long value) {
  return FormatInteger(value);
}

std::string NumberToString(double value) {
  // The shortest round-trip form of a double needs at most 24 characters, as in
  // "-2.2250738585072014e-308".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string HexEncode(const void* bytes, size_t size) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // Reading through unsigned char keeps the shifted value within 0 to 15; a negative char would
  // index outside the digit table.
  const auto* data = static_cast<const unsigned char*>(bytes);
  std::string result;
  result.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    result.push_back(kHexDigits[data[i] >> 4]);
    result.push_back(kHexDigits[data[i] & 0xf]);
  }
  return result;
}

std::string HexEncode(std::string_view bytes) {
  return HexEncode(bytes.data(), bytes.size());
}

}  // namespace base
