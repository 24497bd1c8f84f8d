/*
 * Checks the JSON reader mainly through one table, whose rows give an input, an option set and
 * either the compact text expected or an error code. The table test reads each row, turns an
 * accepted value back into text with JSONWriter and compares strings, so it rests on the writer as
 * well as the reader. It then reads the row again through Read() to see that both entry points
 * agree on success. Three smaller tests look directly at number types, at the line and column of
 * an error, and at ReadDict().
 */
#include "engine/base/json_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json_writer.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using namespace std::string_literals;
using ErrorCode = JSONReader::ErrorCode;

constexpr int kRfc = JSON_PARSE_RFC;
// Per the table, this set accepts comments, raw control characters and the "\v" and "\x" escapes,
// but still refuses trailing commas, lone surrogates and broken UTF-8; those need kTrailing and
// kReplace.
constexpr int kExt = JSON_PARSE_ENGINE_EXTENSIONS;
// Single options, so that a row can relax one rule while others hold: kComments still fails a raw
// newline inside a string. They are bits and combine with |, as in kTrailing | kComments.
constexpr int kComments = JSON_ALLOW_COMMENTS;
constexpr int kControl = JSON_ALLOW_CONTROL_CHARS;
constexpr int kVerticalTab = JSON_ALLOW_VERT_TAB;
constexpr int kXEscapes = JSON_ALLOW_X_ESCAPES;
constexpr int kTrailing = JSON_ALLOW_TRAILING_COMMAS;
constexpr int kReplace = JSON_REPLACE_INVALID_CHARACTERS;

// "\xEF\xBF\xBD" is U+FFFD as the writer emits it.
#define FFFD "\xEF\xBF\xBD"

// The table test tells the two outcomes apart by `expected` alone, so a failing row that left
// `error` at its default would demand a failure reported as kNoError.
struct ReadCase {
  // A std::string and not a C string, because some rows carry a NUL byte inside or at the end.
  std::string input;
  int options;
  // The compact JSON of the expected value (its doubles keep ".0", so INTEGER and DOUBLE differ),
  // or nothing when the parse must fail with `error`.
  std::optional<std::string> expected;
  ErrorCode error = ErrorCode::kNoError;
  // Only the three rows on small limits set this; the others run with the reader's own default,
  // which the rows of depth 200 and 201 pin down.
  size_t max_depth = JSONReader::kMaxDepth;
};

// Leaves `error` and `max_depth` at their defaults, so a row built here also demands kNoError.
ReadCase Ok(std::string input, int options, std::string expected) {
  return {std::move(input), options, std::move(expected)};
}

// The nullopt is what sends the row down the failing branch of the table test.
ReadCase Fails(std::string input, int options, ErrorCode error) {
  return {std::move(input), options, std::nullopt, error};
}

// Builds `depth` containers around the number 1: Nested('[', 2) gives "[[1]]" and Nested('{', 1)
// gives {"k":1}. Any `open` other than '[' builds dictionaries. The number inside is not a level,
// so Nested('[', 200) sits exactly on the default limit.
std::string Nested(char open, size_t depth) {
  std::string json;
  for (size_t i = 0; i < depth; ++i)
    json += open == '[' ? "[" : "{\"k\":";
  json += "1";
  for (size_t i = 0; i < depth; ++i)
    json += open == '[' ? "]" : "}";
  return json;
}

// Inputs with a NUL need the `s` suffix; without it the conversion from a C string would stop at
// the NUL and the row would test a shorter input. FFFD stands as a literal of its own because a
// hex escape takes in every hex digit after it: "\xBDA" would be one oversized escape, while
// "\xBD" "A" is the byte and then the letter.
std::vector<ReadCase> AllCases() {
  // The error code depends on how far the reader got. "tru" starts like a literal and is a syntax
  // error, while "True" is an unexpected token from its first letter. "0x10" and "nulll" begin
  // with a complete value, 0 or null, and fail only on what follows it. Numbers out of range
  // differ by direction: 1e400 is too large for a double and fails, 1e-400 is too small and
  // becomes 0.0. The row of 100000 open brackets expects the nesting error, not the end of input,
  // since the limit is met first.
  return {
      // Plain RFC values, white space and key order.
      Ok(" \t\r\n[ 1 ]\n", kRfc, "[1]"),
      Ok("{\"b\":1,\"a\":[true,false,null]}", kRfc, "{\"a\":[true,false,null],\"b\":1}"),
      Ok("\"\"", kRfc, "\"\""),
      Ok("{}", kRfc, "{}"),
      Fails("", kRfc, ErrorCode::kUnexpectedEndOfInput),
      Fails("   ", kExt, ErrorCode::kUnexpectedEndOfInput),
      Fails("\f1", kRfc, ErrorCode::kUnexpectedToken),
      Fails("tru", kRfc, ErrorCode::kSyntaxError),
      Fails("True", kRfc, ErrorCode::kUnexpectedToken),
      Fails("{a:1}", kExt, ErrorCode::kUnquotedDictionaryKey),
      Fails("{'a':1}", kExt, ErrorCode::kUnexpectedToken),
      Fails("{\"a\" 1}", kRfc, ErrorCode::kUnexpectedToken),
      Fails("[1 2]", kRfc, ErrorCode::kUnexpectedToken),
      Fails("[1,", kRfc, ErrorCode::kUnexpectedEndOfInput),
      Fails("{\"a\":", kRfc, ErrorCode::kUnexpectedEndOfInput),
      Fails("\"abc", kRfc, ErrorCode::kUnexpectedEndOfInput),
      Fails("\"abc\\", kRfc, ErrorCode::kUnexpectedEndOfInput),

      // Comments, in every place white space may stand, only with the option.
      Ok("// lead\n1", kComments, "1"),
      Ok("1 // tail", kComments, "1"),
      Ok("/* a */1/* b */", kComments, "1"),
      Ok("[/*a*/1/*b*/,/*c*/2/*d*/]", kComments, "[1,2]"),
      Ok("{/*a*/\"k\"/*b*/:/*c*/1/*d*/,/*e*/\"l\"//f\n:2}", kComments, "{\"k\":1,\"l\":2}"),
      Ok("[1, // up to a carriage return\r2]", kComments, "[1,2]"),
      Ok("[/* a ** b */ /**/ 3]", kExt, "[3]"),
      Ok("\"/* not a comment */\"", kComments, "\"/* not a comment */\""),
      Fails("// only a comment", kComments, ErrorCode::kUnexpectedEndOfInput),
      Fails("[1 /* unterminated", kComments, ErrorCode::kSyntaxError),
      Fails("1 / 2", kComments, ErrorCode::kSyntaxError),
      Fails("// lead\n1", kRfc, ErrorCode::kUnexpectedToken),
      Fails("1 // tail", kRfc, ErrorCode::kUnexpectedDataAfterRoot),
      Fails("[1,/*x*/]", kComments, ErrorCode::kTrailingComma),

      // Raw control characters inside strings.
      Fails("\"a\tb\"", kRfc, ErrorCode::kUnescapedControlCharacter),
      Fails("\"a\nb\"", kComments, ErrorCode::kUnescapedControlCharacter),
      Ok("\"a\tb\"", kControl, "\"a\\tb\""),
      Ok("\"\x01\x1f\"", kControl, "\"\\u0001\\u001f\""),
      Ok("\"a\0b\""s, kExt, "\"a\\u0000b\""),
      Fails("[1,\x01 2]", kExt, ErrorCode::kUnexpectedToken),

      // Escapes: the RFC set, "\v" and "\x" with their options.
      Ok("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", kRfc, "\"\\\"\\\\/\\b\\f\\n\\r\\t\""),
      Ok("\"\\u0041\\u00e9\\u20AC\\u0000\"", kRfc, "\"A\xc3\xa9\xe2\x82\xac\\u0000\""),
      Fails("\"\\v\"", kRfc, ErrorCode::kInvalidEscape),
      Ok("\"\\v\"", kVerticalTab, "\"\\u000b\""),
      Fails("\"\\x41\"", kRfc, ErrorCode::kInvalidEscape),
      Ok("\"\\x41\"", kXEscapes, "\"A\""),
      Ok("\"\\xff\\x7E\"", kXEscapes, "\"\xc3\xbf~\""),
      Fails("\"\\x4\"", kXEscapes, ErrorCode::kInvalidEscape),
      Fails("\"\\xg1\"", kXEscapes, ErrorCode::kInvalidEscape),
      Ok("/*c*/\"\\v\\x41\t\"", kExt, "\"\\u000bA\\t\""),
      Fails("\"\\q\"", kExt, ErrorCode::kInvalidEscape),
      Fails("\"\\u12\"", kRfc, ErrorCode::kInvalidEscape),
      Fails("\"\\U0041\"", kRfc, ErrorCode::kInvalidEscape),

      // Trailing commas, both ways.
      Fails("[1,]", kRfc, ErrorCode::kTrailingComma),
      Fails("{\"a\":1,}", kExt, ErrorCode::kTrailingComma),
      Ok("[1,]", kTrailing, "[1]"),
      Ok("{\"a\":1,}", kTrailing, "{\"a\":1}"),
      Ok("[[],{},]", kTrailing | kComments, "[[],{}]"),
      Fails("[1,,]", kTrailing, ErrorCode::kUnexpectedToken),
      Fails("[,]", kTrailing, ErrorCode::kUnexpectedToken),
      Fails("{,}", kTrailing, ErrorCode::kUnexpectedToken),

      // Surrogates: pairs combine; a lone one, in either order, fails or becomes U+FFFD.
      Ok("\"\\ud83d\\ude00\"", kRfc, "\"\xf0\x9f\x98\x80\""),
      Ok("\"\\uD83D\\uDE00\"", kExt, "\"\xf0\x9f\x98\x80\""),
      Fails("\"\\ud800\"", kRfc, ErrorCode::kInvalidCodePoint),
      Fails("\"\\ud800\"", kExt, ErrorCode::kInvalidCodePoint),
      Fails("\"\\udc00\\ud800\"", kExt, ErrorCode::kInvalidCodePoint),
      Fails("\"\\ud800x\"", kExt, ErrorCode::kInvalidCodePoint),
      Fails("\"\\ud800\\u0041\"", kExt, ErrorCode::kInvalidCodePoint),
      Ok("\"\\ud800\"", kReplace, "\"" FFFD "\""),
      Ok("\"\\udc00\\ud800\"", kReplace, "\"" FFFD FFFD "\""),
      Ok("\"\\ud800\\u0041\"", kReplace, "\"" FFFD "A\""),
      Ok("\"\\ud800\\ud83d\\ude00\"", kReplace, "\"" FFFD "\xf0\x9f\x98\x80\""),

      // Raw UTF-8: valid sequences pass through, invalid ones fail or become U+FFFD.
      Ok("\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", kRfc,
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""),
      Fails("\"\xff\"", kExt, ErrorCode::kInvalidUtf8),
      Fails("\"\xc0\xaf\"", kExt, ErrorCode::kInvalidUtf8),          // Overlong.
      Fails("\"\xed\xa0\x80\"", kExt, ErrorCode::kInvalidUtf8),      // Encoded surrogate.
      Fails("\"\xf4\x90\x80\x80\"", kExt, ErrorCode::kInvalidUtf8),  // Above U+10FFFF.
      Fails("\"\xe2\x82\"", kExt, ErrorCode::kInvalidUtf8),          // Truncated.
      Fails("\"\xe2\x82", kExt, ErrorCode::kInvalidUtf8),            // Truncated at the end.
      Ok("\"a\xffz\"", kReplace, "\"a" FFFD "z\""),
      Fails("[\xc3\xa9]", kReplace, ErrorCode::kUnexpectedToken),

      // Byte order mark: skipped at the start only.
      Ok("\xEF\xBB\xBF[1]", kRfc, "[1]"),
      Fails("\xEF\xBB\xBF", kRfc, ErrorCode::kUnexpectedEndOfInput),
      Fails("[\xEF\xBB\xBF 1]", kRfc, ErrorCode::kUnexpectedToken),
      Fails(" \xEF\xBB\xBF[1]", kRfc, ErrorCode::kUnexpectedToken),

      // Numbers.
      Ok("[0,-0,2147483647,-2147483648]", kRfc, "[0,0,2147483647,-2147483648]"),
      Ok("[2147483648,-2147483649]", kRfc, "[2147483648.0,-2147483649.0]"),
      Ok("[1.5,1e2,1E+2,1e-2,-1.25e-1,0.0]", kRfc, "[1.5,100.0,100.0,0.01,-0.125,0.0]"),
      Ok("123456789012345678901234567890", kRfc, "1.2345678901234568e+29"),
      Ok("[1e-400,-1e-400,0e999999999999]", kRfc, "[0.0,-0.0,0.0]"),
      Fails("1e400", kRfc, ErrorCode::kUnrepresentableNumber),
      Fails("-1e400", kRfc, ErrorCode::kUnrepresentableNumber),
      Fails("1" + std::string(400, '0'), kRfc, ErrorCode::kUnrepresentableNumber),
      Ok("0." + std::string(400, '0') + "1", kRfc, "0.0"),
      Fails("01", kRfc, ErrorCode::kSyntaxError),
      Fails("-01", kRfc, ErrorCode::kSyntaxError),
      Fails("1.", kRfc, ErrorCode::kSyntaxError),
      Fails("1e", kRfc, ErrorCode::kSyntaxError),
      Fails("1e+", kRfc, ErrorCode::kSyntaxError),
      Fails("-", kRfc, ErrorCode::kSyntaxError),
      Fails("-Infinity", kExt, ErrorCode::kSyntaxError),
      Fails(".5", kExt, ErrorCode::kUnexpectedToken),
      Fails("+1", kExt, ErrorCode::kUnexpectedToken),
      Fails("NaN", kExt, ErrorCode::kUnexpectedToken),
      Fails("Infinity", kExt, ErrorCode::kUnexpectedToken),
      Fails("0x10", kExt, ErrorCode::kUnexpectedDataAfterRoot),

      // Nesting: the limit is inclusive and checked before descending.
      Ok(Nested('[', 200), kRfc, std::string(200, '[') + "1" + std::string(200, ']')),
      Fails(Nested('[', 201), kRfc, ErrorCode::kTooMuchNesting),
      Fails(Nested('{', 201), kExt, ErrorCode::kTooMuchNesting),
      Fails(std::string(100000, '['), kRfc, ErrorCode::kTooMuchNesting),
      {"[[1]]", kRfc, std::nullopt, ErrorCode::kTooMuchNesting, /*max_depth=*/1},
      {"[1]", kRfc, "[1]", ErrorCode::kNoError, /*max_depth=*/1},
      {"1", kRfc, "1", ErrorCode::kNoError, /*max_depth=*/0},

      // Duplicate keys: the last one wins.
      Ok("{\"a\":1,\"a\":2}", kRfc, "{\"a\":2}"),
      Ok("{\"k\":{\"x\":1},\"k\":[true]}", kRfc, "{\"k\":[true]}"),

      // Exactly one value, then only white space and comments.
      Fails("[1] x", kRfc, ErrorCode::kUnexpectedDataAfterRoot),
      Fails("[1][2]", kRfc, ErrorCode::kUnexpectedDataAfterRoot),
      Fails("1 2", kExt, ErrorCode::kUnexpectedDataAfterRoot),
      Fails("nulll", kRfc, ErrorCode::kUnexpectedDataAfterRoot),
      Fails("{} /* c */ ,", kExt, ErrorCode::kUnexpectedDataAfterRoot),
      Fails("[1]\0"s, kExt, ErrorCode::kUnexpectedDataAfterRoot),
  };
}

TEST(JSONReaderTest, ReadsEveryRuleOfTheTable) {
  for (const ReadCase& test : AllCases()) {
    // Names the row when a check fails; the input is cut to 60 bytes because one nesting row is
    // 100000 long.
    SCOPED_TRACE(testing::Message()
                 << "input: " << test.input.substr(0, 60) << " options: " << test.options);
    JSONReader::Result result =
        JSONReader::ReadAndReturnValueWithError(test.input, test.options, test.max_depth);
    if (test.expected) {
      // An ASSERT, since `result.value` is dereferenced next; it ends the whole test, so later
      // rows do not run after an unexpected failure.
      ASSERT_TRUE(result.has_value()) << result.error_message;
      std::string written;
      ASSERT_TRUE(JSONWriter::Write(*result.value, &written));
      EXPECT_EQ(written, *test.expected);
      EXPECT_EQ(result.error_code, ErrorCode::kNoError);
    } else {
      // DebugString() is evaluated only if the check fails, which is just when there is a value to
      // print.
      EXPECT_FALSE(result.has_value()) << result.value->DebugString();
      EXPECT_EQ(result.error_code, test.error) << result.error_message;
      EXPECT_FALSE(result.error_message.empty());
    }
    // Read() agrees with the detailed form.
    EXPECT_EQ(JSONReader::Read(test.input, test.options, test.max_depth).has_value(),
              test.expected.has_value());
  }
}

// Compares with Value objects and not with text. 3000000000 is above 2147483647, so it comes back
// as a double though it has no decimal point; -0 comes back as the integer 0, without its sign.
TEST(JSONReaderTest, IntegersAndDoublesKeepTheirTypes) {
  std::optional<Value> value = JSONReader::Read("[7, 7.0, 3000000000, -0]");
  ASSERT_TRUE(value && value->is_list());
  const Value::List& list = value->GetList();
  EXPECT_EQ(list[0], Value(7));
  EXPECT_EQ(list[1], Value(7.0));
  EXPECT_EQ(list[2], Value(3000000000.0));
  EXPECT_EQ(list[3], Value(0));
}

// Lines and columns count from 1. In the first row, two spaces, "a", a colon and a space fill
// seven columns, so `tru` starts at column 8. The position is where the faulty piece begins: the
// comma and not the bracket after it, the backslash of the escape, the opening of the unclosed
// comment. Input that ends early is reported one column past its last character, so "[1" gives
// column 3.
TEST(JSONReaderTest, ErrorsTellLineAndColumn) {
  struct {
    std::string_view input;
    int options;
    int line;
    int column;
    std::string_view message;
  } cases[] = {
      {"{\n  \"a\": tru\n}", kRfc, 2, 8, "Line: 2, column: 8, Syntax error."},
      {"[1,\n2,\n]", kRfc, 2, 2, "Line: 2, column: 2, Trailing comma not allowed."},
      {"[\"x\\q\"]", kRfc, 1, 4, "Line: 1, column: 4, Invalid escape sequence."},
      {"/* open", kComments, 1, 1, "Line: 1, column: 1, Syntax error."},
      {"[1", kRfc, 1, 3, "Line: 1, column: 3, Unexpected end of input."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.input);
    JSONReader::Result result = JSONReader::ReadAndReturnValueWithError(test.input, test.options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error_line, test.line);
    EXPECT_EQ(result.error_column, test.column);
    EXPECT_EQ(result.error_message, test.message);
  }
}

// An empty result covers two different cases here: "[]" is valid JSON with the wrong root, while
// "{" cannot be read at all.
TEST(JSONReaderTest, ReadDictAcceptsOnlyAnObjectRoot) {
  std::optional<Value::Dict> dict = JSONReader::ReadDict("{\"files\": {}}", kExt);
  ASSERT_TRUE(dict.has_value());
  EXPECT_NE(dict->FindDict("files"), nullptr);
  EXPECT_FALSE(JSONReader::ReadDict("[]", kExt).has_value());
  EXPECT_FALSE(JSONReader::ReadDict("{", kExt).has_value());
}

}  // namespace
}  // namespace base
