/*
 * Converts between UTF-8 and UTF-16 one code point at a time, using ICU's macros to decode. The
 * lenient and the strict functions share the same two converters, which write replacement
 * characters and report whether any were needed; the lenient ones discard that answer. Validation
 * runs the UTF-8 decoding loop without producing output.
 */
#include "engine/base/utf_string_conversions.h"

#include <cstdint>

// ICU's header-only code-point macros: well-tested decoding of UTF-8 and UTF-16, including the
// maximal-subpart rule for ill-formed UTF-8, without linking ICU's data library into every
// target.
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace base {

namespace {

// Callers compare the result with the real size to notice that it was clamped.
int32_t Length(size_t size) {
  // ICU indexes with int32_t; text beyond that size is not a string anyone converts at once.
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

// Returns false when any replacement was needed.
bool ConvertUTF8ToUTF16(std::string_view utf8, std::u16string* output) {
  output->clear();
  // Enough for any input: a UTF-8 byte yields at most one unit, as four bytes become a surrogate
  // pair and an ill-formed byte becomes one U+FFFD.
  output->reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = Length(utf8.size());
  bool well_formed = static_cast<size_t>(length) == utf8.size();
  int32_t i = 0;
  while (i < length) {
    UChar32 code_point;
    // Advances `i` past the whole sequence, or past the maximal ill-formed part, and yields a
    // negative value for the latter.
    U8_NEXT(bytes, i, length, code_point);
    if (code_point < 0) {
      well_formed = false;
      code_point = kUnicodeReplacementCharacter;
    }
    if (U_IS_BMP(code_point)) {
      output->push_back(static_cast<char16_t>(code_point));
    } else {
      // Above U+FFFF a pair is needed: U+1F600 becomes 0xD83D 0xDE00.
      output->push_back(static_cast<char16_t>(U16_LEAD(code_point)));
      output->push_back(static_cast<char16_t>(U16_TRAIL(code_point)));
    }
  }
  return well_formed;
}

// The macro checks nothing, so `code_point` must be a valid non-surrogate; the caller replaces
// lone surrogates first.
void AppendUTF8(UChar32 code_point, std::string* output) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t written = 0;
  U8_APPEND_UNSAFE(buffer, written, code_point);
  output->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(written));
}

bool ConvertUTF16ToUTF8(std::u16string_view utf16, std::string* output) {
  output->clear();
  // Three bytes per unit is the worst case: a BMP character or U+FFFD takes up to three, a
  // surrogate pair four for its two units.
  output->reserve(utf16.size() * 3);
  const char16_t* units = utf16.data();
  const int32_t length = Length(utf16.size());
  bool well_formed = static_cast<size_t>(length) == utf16.size();
  int32_t i = 0;
  while (i < length) {
    UChar32 code_point;
    U16_NEXT(units, i, length, code_point);
    // U16_NEXT joins a proper pair into one code point, so a surrogate that comes out of it had no
    // partner.
    if (U_IS_SURROGATE(code_point)) {
      well_formed = false;
      code_point = kUnicodeReplacementCharacter;
    }
    AppendUTF8(code_point, output);
  }
  return well_formed;
}

}  // namespace

std::u16string UTF8ToUTF16(std::string_view utf8) {
  std::u16string result;
  ConvertUTF8ToUTF16(utf8, &result);
  return result;
}

std::string UTF16ToUTF8(std::u16string_view utf16) {
  std::string result;
  ConvertUTF16ToUTF8(utf16, &result);
  return result;
}

std::u16string ASCIIToUTF16(std::string_view ascii) {
  return UTF8ToUTF16(ascii);
}

bool UTF8ToUTF16Strict(std::string_view utf8, std::u16string* output) {
  return ConvertUTF8ToUTF16(utf8, output);
}

bool UTF16ToUTF8Strict(std::u16string_view utf16, std::string* output) {
  return ConvertUTF16ToUTF8(utf16, output);
}

// Stops at the first ill-formed sequence, and refuses text too long for ICU's index.
bool IsStringUTF8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = Length(text.size());
  if (static_cast<size_t>(length) != text.size())
    return false;
  int32_t i = 0;
  while (i < length) {
    UChar32 code_point;
    U8_NEXT(bytes, i, length, code_point);
    if (code_point < 0)
      return false;
  }
  return true;
}

}  // namespace base
