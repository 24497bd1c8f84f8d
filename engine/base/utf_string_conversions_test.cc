/*
 * Runs two tables of text through the conversions, one per direction. Each row gives the input,
 * the expected output with replacement characters, and whether the input was well-formed. One row
 * is checked against both the lenient and the strict function, which must produce the same text
 * and differ only in reporting.
 */
#include "engine/base/utf_string_conversions.h"

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

// One row for the UTF-8 to UTF-16 direction.
struct Utf8Case {
  const char* description;
  std::string utf8;
  std::u16string utf16;  // With U+FFFD for each ill-formed subsequence.
  bool well_formed;
};

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsOrReplaces) {
  const Utf8Case& test_case = GetParam();
  SCOPED_TRACE(test_case.description);
  EXPECT_EQ(UTF8ToUTF16(test_case.utf8), test_case.utf16);
  std::u16string strict;
  EXPECT_EQ(UTF8ToUTF16Strict(test_case.utf8, &strict), test_case.well_formed);
  // The strict function is expected to write the replaced text even when it answers false.
  EXPECT_EQ(strict, test_case.utf16);
  EXPECT_EQ(IsStringUTF8(test_case.utf8), test_case.well_formed);
  // Only well-formed text survives the way back; a replacement character no longer tells which
  // bytes it stood for.
  if (test_case.well_formed) {
    EXPECT_EQ(UTF16ToUTF8(test_case.utf16), test_case.utf8);
  }
}

// The number of U+FFFD follows from how far a sequence could still have been valid. E2 82 is a
// proper start of a three-byte character, so it yields one. C0 can start nothing, ED cannot be
// followed by A0, nor F4 by 90, so in those rows each byte is replaced on its own. The embedded
// NUL row passes explicit lengths, since a literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table,
    Utf8ToUtf16Test,
    testing::Values(
        Utf8Case{"empty", "", u"", true},
        Utf8Case{"ascii", "abc", u"abc", true},
        Utf8Case{"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        Utf8Case{"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
                 u"\u00e9\u20ac\U0001F600", true},
        Utf8Case{"largest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF", true},
        Utf8Case{"noncharacter is well-formed", "\xef\xbf\xbe", u"\uFFFE", true},
        Utf8Case{"lone continuation byte", "a\x80z", u"a\uFFFDz", false},
        Utf8Case{"truncated sequence at end", "a\xe2\x82", u"a\uFFFD", false},
        Utf8Case{"truncated sequence before ASCII", "\xe2\x82z", u"\uFFFDz", false},
        Utf8Case{"overlong slash", "\xc0\xaf", u"\uFFFD\uFFFD", false},
        Utf8Case{"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        Utf8Case{"above U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        Utf8Case{"bytes that never occur", "\xff\xfe", u"\uFFFD\uFFFD", false}));

// One row for the opposite direction; each lone surrogate appears in `utf8` as EF BF BD, the
// encoding of U+FFFD.
struct Utf16Case {
  const char* description;
  std::u16string utf16;
  std::string utf8;
  bool well_formed;
};

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, ConvertsOrReplaces) {
  const Utf16Case& test_case = GetParam();
  SCOPED_TRACE(test_case.description);
  EXPECT_EQ(UTF16ToUTF8(test_case.utf16), test_case.utf8);
  std::string strict;
  EXPECT_EQ(UTF16ToUTF8Strict(test_case.utf16, &strict), test_case.well_formed);
  EXPECT_EQ(strict, test_case.utf8);
  // Whatever came in, what goes out is valid UTF-8.
  EXPECT_TRUE(IsStringUTF8(strict));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    Utf16ToUtf8Test,
    testing::Values(Utf16Case{"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80", true},
                    Utf16Case{"lone lead surrogate at end", std::u16string(u"a") + char16_t{0xD83D},
                              "a\xef\xbf\xbd", false},
                    Utf16Case{"lone lead surrogate before text",
                              std::u16string{char16_t{0xD83D}, u'z'}, "\xef\xbf\xbdz", false},
                    Utf16Case{"lone trail surrogate", std::u16string{u'a', char16_t{0xDE00}, u'b'},
                              "a\xef\xbf\xbd"
                              "b",
                              false},
                    Utf16Case{"reversed pair", std::u16string{char16_t{0xDE00}, char16_t{0xD83D}},
                              "\xef\xbf\xbd\xef\xbf\xbd", false}));

}  // namespace
}  // namespace base
