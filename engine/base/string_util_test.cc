/*
 * Exercises the ASCII string helpers together with the splitting and printf-style formatting
 * functions. Splitting and replacement use tables, with a trace naming the failing row, and the
 * rest are direct expectations. Many cases sit at boundaries: empty text, a prefix longer than the
 * text, an offset past the end, bytes above 0x7f and output too long for the formatter's stack
 * buffer.
 */
#include "engine/base/string_util.h"

#include <string>
#include <vector>

#include "engine/base/string_printf.h"
#include "engine/base/string_split.h"
#include "gtest/gtest.h"

namespace base {
namespace {

TEST(StringUtilTest, AsciiClassificationAndCase) {
  // 0x7f is the highest ASCII value, so it must still pass; the next two lines hold a non-ASCII
  // character as UTF-8 bytes and as one UTF-16 unit.
  EXPECT_TRUE(IsStringASCII("plain text\x7f"));
  EXPECT_FALSE(IsStringASCII("caf\xc3\xa9"));
  EXPECT_FALSE(IsStringASCII(u"\u00e9"));
  // Only ASCII letters fold; UTF-8 bytes pass through untouched.
  EXPECT_EQ(ToLowerASCII("MiXeD \xc3\x89"), "mixed \xc3\x89");
  EXPECT_EQ(ToUpperASCII("mixed \xc3\xa9"), "MIXED \xc3\xa9");
  EXPECT_TRUE(EqualsCaseInsensitiveASCII("Content-Type", "content-TYPE"));
  // The lower-case and upper-case forms of an accented letter, which differ in their second byte.
  // Neither byte is an ASCII letter, so they do not fold together.
  EXPECT_FALSE(EqualsCaseInsensitiveASCII("\xc3\xa9", "\xc3\x89"));
  EXPECT_FALSE(EqualsCaseInsensitiveASCII("abc", "ab"));
}

TEST(StringUtilTest, StartsWithEndsWith) {
  EXPECT_TRUE(StartsWith("--type=gpu", "--type"));
  EXPECT_FALSE(StartsWith("--TYPE=gpu", "--type"));
  EXPECT_TRUE(StartsWith("--TYPE=gpu", "--type", CompareCase::INSENSITIVE_ASCII));
  // The text is shorter than the prefix, so the size test must refuse it before any substring is
  // taken.
  EXPECT_FALSE(StartsWith("-", "--"));
  EXPECT_TRUE(StartsWith("x", ""));
  EXPECT_TRUE(EndsWith("archive.VESK", ".vesk", CompareCase::INSENSITIVE_ASCII));
  EXPECT_FALSE(EndsWith("archive.VESK", ".vesk"));
  EXPECT_FALSE(EndsWith("k", ".vesk"));
}

TEST(StringUtilTest, Trim) {
  // Uses all six white space characters at the ends, while the space between the letters has to
  // survive.
  EXPECT_EQ(TrimWhitespaceASCII(" \t\r\n a b \v\f"), "a b");
  EXPECT_EQ(TrimWhitespaceASCII("  a  ", TRIM_LEADING), "a  ");
  EXPECT_EQ(TrimWhitespaceASCII("  a  ", TRIM_TRAILING), "  a");
  EXPECT_EQ(TrimWhitespaceASCII(" \t "), "");
  EXPECT_EQ(TrimWhitespaceASCII(""), "");
  EXPECT_EQ(TrimString("xxaxx", "x"), "a");
}

// The same inputs recur with different options to show how these interact. " a , b ,  " ends in a
// piece of two spaces, which trims to "" and is kept by SPLIT_WANT_ALL but dropped by
// SPLIT_WANT_NONEMPTY. With ",; " each of the three bytes separates on its own.
TEST(StringUtilTest, SplitTable) {
  const struct {
    const char* input;
    const char* separators;
    WhitespaceHandling whitespace;
    SplitResult result;
    std::vector<std::string> pieces;
  } kCases[] = {
      {"a,b,c", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", "b", "c"}},
      {"a,,b,", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", "", "b", ""}},
      {"a,,b,", ",", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY, {"a", "b"}},
      {"", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {""}},
      {"", ",", KEEP_WHITESPACE, SPLIT_WANT_NONEMPTY, {}},
      {" a , b ,  ", ",", TRIM_WHITESPACE, SPLIT_WANT_ALL, {"a", "b", ""}},
      {" a , b ,  ", ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY, {"a", "b"}},
      {" a , b ", ",", KEEP_WHITESPACE, SPLIT_WANT_ALL, {" a ", " b "}},
      {"a,b;c d", ",; ", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"a", "b", "c", "d"}},
      {"abc", "", KEEP_WHITESPACE, SPLIT_WANT_ALL, {"abc"}},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(std::string("input: \"") + test_case.input + "\" separators: \"" +
                 test_case.separators + "\"");
    EXPECT_EQ(
        SplitString(test_case.input, test_case.separators, test_case.whitespace, test_case.result),
        test_case.pieces);
  }
}

TEST(StringUtilTest, SplitUsingSubstr) {
  // The single colon in "b:c" is not a match for the two-character delimiter, and the delimiter at
  // the end leaves an empty last piece.
  EXPECT_EQ(SplitStringUsingSubstr("a::b:c::", "::", KEEP_WHITESPACE, SPLIT_WANT_ALL),
            (std::vector<std::string>{"a", "b:c", ""}));
  EXPECT_EQ(SplitStringUsingSubstr("a::b", "", KEEP_WHITESPACE, SPLIT_WANT_ALL),
            (std::vector<std::string>{"a::b"}));
}

TEST(StringUtilTest, Join) {
  // An empty part still gets its separators, so two of them end up side by side.
  EXPECT_EQ(JoinString(std::vector<std::string>{"a", "", "b"}, ", "), "a, , b");
  EXPECT_EQ(JoinString(std::vector<std::string>{}, ","), "");
  EXPECT_EQ(JoinString(std::vector<std::string_view>{"one"}, ","), "one");
}

TEST(StringUtilTest, ReplaceSubstrings) {
  const struct {
    const char* text;
    size_t offset;
    const char* find;
    const char* replace;
    // `all` is the expected text after replacing every match and `first` after replacing only one,
    // both starting from the same `text` and `offset`.
    const char* all;
    const char* first;
  } kCases[] = {
      {"aaa", 0, "a", "b", "bbb", "baa"},
      {"aaa", 1, "a", "b", "abb", "aba"},
      // Replaced text is not scanned again, so this terminates.
      {"aa", 0, "a", "aa", "aaaa", "aaa"},
      {"abcabc", 0, "bc", "", "aa", "aabc"},
      {"abc", 0, "", "x", "abc", "abc"},
      {"abc", 10, "a", "x", "abc", "abc"},
  };
  // Each function gets its own fresh copy, because both modify the string in place.
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.text);
    std::string all = test_case.text;
    ReplaceSubstringsAfterOffset(&all, test_case.offset, test_case.find, test_case.replace);
    EXPECT_EQ(all, test_case.all);
    std::string first = test_case.text;
    ReplaceFirstSubstringAfterOffset(&first, test_case.offset, test_case.find, test_case.replace);
    EXPECT_EQ(first, test_case.first);
  }
}

TEST(StringUtilTest, StringPrintf) {
  EXPECT_EQ(StringPrintf("%s=%d (%.2f)", "x", -3, 1.5), "x=-3 (1.50)");
  EXPECT_EQ(StringPrintf("%s", ""), "");
  // Longer than the first-pass buffer.
  const std::string long_text(1000, 'z');
  // The output is 1002 characters, beyond the 256-byte stack buffer, so this takes the path that
  // formats a second time into the resized string.
  EXPECT_EQ(StringPrintf("<%s>", long_text.c_str()), "<" + long_text + ">");
  std::string appended = "start:";
  StringAppendF(&appended, "%03d", 7);
  // Appending must keep what the string already held.
  EXPECT_EQ(appended, "start:007");
}

}  // namespace
}  // namespace base
