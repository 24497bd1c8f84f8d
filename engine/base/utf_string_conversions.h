// Conversions between UTF-8 (std::string) and UTF-16 (std::u16string), and UTF-8 validation.
//
// Ill-formed input (a truncated or overlong UTF-8 sequence, an encoded surrogate, a byte that
// cannot start a sequence, a lone UTF-16 surrogate) is never passed through: each maximal
// ill-formed subsequence becomes one U+FFFD REPLACEMENT CHARACTER, the Unicode-recommended
// practice. The *Strict variants report ill-formed input instead (false, output unspecified).
//
// All functions are pure and safe on any thread.
#ifndef ENGINE_BASE_UTF_STRING_CONVERSIONS_H_
#define ENGINE_BASE_UTF_STRING_CONVERSIONS_H_

#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kUnicodeReplacementCharacter = 0xFFFD;

std::u16string UTF8ToUTF16(std::string_view utf8);
std::string UTF16ToUTF8(std::u16string_view utf16);
// For text known to be ASCII (literals, switch names); any other byte is converted as UTF-8.
std::u16string ASCIIToUTF16(std::string_view ascii);

// Converts, and answers false when the input was ill-formed (`*output` then holds the converted
// text with replacement characters).
bool UTF8ToUTF16Strict(std::string_view utf8, std::u16string* output);
bool UTF16ToUTF8Strict(std::u16string_view utf16, std::string* output);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). Noncharacters such as U+FFFE are well-formed and accepted.
bool IsStringUTF8(std::string_view text);

}  // namespace base

#endif  // ENGINE_BASE_UTF_STRING_CONVERSIONS_H_
