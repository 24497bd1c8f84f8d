/*
 * The string-level helpers here are thin layers over a few shared routines. Case conversion and
 * case-blind comparison apply the per-character folding functions, prefix and suffix tests share
 * EqualsWithCase, both JoinString overloads share JoinParts, and both replace functions share
 * ReplaceAfterOffset. Trimming only narrows a view and copies nothing, whereas the case and join
 * functions return new strings.
 */
#include "engine/base/string_util.h"

#include <algorithm>

namespace base {

namespace {

template <typename Parts>
std::string JoinParts(const Parts& parts, std::string_view separator) {
  std::string result;
  // Counts one separator per part, which is one more than gets written, so the reservation is
  // slightly generous and appending does not reallocate.
  size_t length = 0;
  for (const auto& part : parts)
    length += part.size() + separator.size();
  result.reserve(length);
  // A flag rather than a test for an empty result, because the first part may itself be empty:
  // {"", "a"} joined with "," must give ",a".
  bool first = true;
  for (const auto& part : parts) {
    if (!first)
      result.append(separator);
    result.append(part);
    first = false;
  }
  return result;
}

bool EqualsWithCase(std::string_view a, std::string_view b, CompareCase compare_case) {
  return compare_case == CompareCase::SENSITIVE ? a == b : EqualsCaseInsensitiveASCII(a, b);
}

// Edits `text` in place. `find_this` is read again after each edit, so neither it nor
// `replace_with` may point into `text`.
void ReplaceAfterOffset(std::string* text,
                        size_t start_offset,
                        std::string_view find_this,
                        std::string_view replace_with,
                        bool replace_all) {
  if (find_this.empty() || start_offset > text->size())
    return;
  size_t position = text->find(find_this, start_offset);
  while (position != std::string::npos) {
    text->replace(position, find_this.size(), replace_with);
    if (!replace_all)
      return;
    // Resuming after the inserted text guarantees an end even when the replacement contains the
    // search text. Replacing "a" with "aa" in "aa" edits at 0, then at 2, and stops with "aaaa".
    position = text->find(find_this, position + replace_with.size());
  }
}

}  // namespace

bool IsStringASCII(std::string_view text) {
  // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
  // the cast.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsStringASCII(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

std::string ToLowerASCII(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = ToLowerASCII(c);
  return result;
}

std::string ToUpperASCII(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = ToUpperASCII(c);
  return result;
}

bool EqualsCaseInsensitiveASCII(std::string_view a, std::string_view b) {
  // The sizes must be compared first: this form of std::equal reads as many characters from `b` as
  // `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ToLowerASCII(x) == ToLowerASCII(y);
         });
}

bool StartsWith(std::string_view text, std::string_view prefix, CompareCase compare_case) {
  return text.size() >= prefix.size() &&
         EqualsWithCase(text.substr(0, prefix.size()), prefix, compare_case);
}

bool EndsWith(std::string_view text, std::string_view suffix, CompareCase compare_case) {
  // The size test also guards the subtraction, which would wrap around for a suffix longer than
  // the text.
  return text.size() >= suffix.size() &&
         EqualsWithCase(text.substr(text.size() - suffix.size()), suffix, compare_case);
}

std::string_view TrimString(std::string_view input,
                            std::string_view trim_chars,
                            TrimPositions positions) {
  if (positions & TRIM_LEADING) {
    const size_t first = input.find_first_not_of(trim_chars);
    // npos means that every character is to be trimmed, so the view becomes empty. The trailing
    // step then finds nothing either and keeps it empty.
    input.remove_prefix(first == std::string_view::npos ? input.size() : first);
  }
  if (positions & TRIM_TRAILING) {
    const size_t last = input.find_last_not_of(trim_chars);
    // `last` is the index of the final character to keep, hence the added one: "axx" trimmed of
    // "x" has `last` 0 and keeps one character.
    input = input.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  return input;
}

std::string_view TrimWhitespaceASCII(std::string_view input, TrimPositions positions) {
  return TrimString(input, kWhitespaceASCII, positions);
}

std::string JoinString(const std::vector<std::string>& parts, std::string_view separator) {
  return JoinParts(parts, separator);
}

std::string JoinString(const std::vector<std::string_view>& parts, std::string_view separator) {
  return JoinParts(parts, separator);
}

void ReplaceSubstringsAfterOffset(std::string* text,
                                  size_t start_offset,
                                  std::string_view find_this,
                                  std::string_view replace_with) {
  ReplaceAfterOffset(text, start_offset, find_this, replace_with, /*replace_all=*/true);
}

void ReplaceFirstSubstringAfterOffset(std::string* text,
                                      size_t start_offset,
                                      std::string_view find_this,
                                      std::string_view replace_with) {
  ReplaceAfterOffset(text, start_offset, find_this, replace_with, /*replace_all=*/false);
}

}  // namespace base
