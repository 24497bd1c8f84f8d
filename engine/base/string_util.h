// ASCII-oriented string helpers: classification, case, prefixes and suffixes, trimming, joining
// and substring replacement.
//
// Everything here works on bytes. Case folding and white space are ASCII only, so that UTF-8 text
// passes through unchanged (a multi-byte character is never split or folded). Text that needs
// locale-aware rules belongs to ICU, not here.
//
// All functions are pure and safe on any thread.
#ifndef ENGINE_BASE_STRING_UTIL_H_
#define ENGINE_BASE_STRING_UTIL_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The bytes TrimWhitespaceASCII removes: space, tab, line feed, vertical tab, form feed, return.
inline constexpr std::string_view kWhitespaceASCII = " \t\n\v\f\r";

constexpr bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
// The value of a hexadecimal digit, or -1 when `c` is not one.
constexpr int HexDigitToInt(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
constexpr bool IsHexDigit(char c) {
  return HexDigitToInt(c) >= 0;
}
constexpr char ToLowerASCII(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr char ToUpperASCII(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// True when every byte is below 0x80.
bool IsStringASCII(std::string_view text);
bool IsStringASCII(std::u16string_view text);

std::string ToLowerASCII(std::string_view text);
std::string ToUpperASCII(std::string_view text);

// Compares after folding ASCII letters; other bytes must match exactly.
bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b);

enum class CompareCase { SENSITIVE, INSENSITIVE_ASCII };
bool StartsWith(std::string_view text,
                std::string_view prefix,
                CompareCase compare_case = CompareCase::SENSITIVE);
bool EndsWith(std::string_view text,
              std::string_view suffix,
              CompareCase compare_case = CompareCase::SENSITIVE);

enum TrimPositions {
  TRIM_NONE = 0,
  TRIM_LEADING = 1 << 0,
  TRIM_TRAILING = 1 << 1,
  TRIM_ALL = TRIM_LEADING | TRIM_TRAILING,
};
// The returned view points into `input`.
std::string_view TrimWhitespaceASCII(std::string_view input, TrimPositions positions = TRIM_ALL);
// Removes every byte of `trim_chars` from the chosen ends. The returned view points into `input`.
std::string_view TrimString(std::string_view input,
                            std::string_view trim_chars,
                            TrimPositions positions = TRIM_ALL);

std::string JoinString(const std::vector<std::string>& parts, std::string_view separator);
std::string JoinString(const std::vector<std::string_view>& parts, std::string_view separator);

// Replaces every occurrence of `find_this` at or after `start_offset` with `replace_with`,
// scanning left to right; replaced text is not scanned again. An empty `find_this` replaces
// nothing (rather than looping forever).
void ReplaceSubstringsAfterOffset(std::string* text,
                                  size_t start_offset,
                                  std::string_view find_this,
                                  std::string_view replace_with);
// Like the above, but replaces only the first occurrence.
void ReplaceFirstSubstringAfterOffset(std::string* text,
                                      size_t start_offset,
                                      std::string_view find_this,
                                      std::string_view replace_with);

}  // namespace base

#endif  // ENGINE_BASE_STRING_UTIL_H_
