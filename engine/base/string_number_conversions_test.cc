/*
 * Table-driven tests that pin down which texts the number parsers accept and what the formatters
 * write. Each output variable is preset before a parse, so that the tables check the returned flag
 * and also that a refused text leaves the output alone. The round-trip test feeds formatted
 * doubles back into the parser and demands exact equality, tying the two directions together.
 */
#include "engine/base/string_number_conversions.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

// One text parsed as every integer type; std::nullopt where that type must refuse it.
struct IntegerCase {
  // A std::string rather than a char pointer, so that a row can hold an embedded NUL; that row
  // passes its length explicitly.
  std::string input;
  std::optional<int> as_int;
  std::optional<int64_t> as_int64;
  std::optional<uint64_t> as_uint64;
};

// The rows sit on both sides of each type's limits. 2147483648 is one too large for int but fits
// the 64-bit types, and 18446744073709551616 is one too large for all three. "-0" parses as zero
// for the signed types, while the unsigned type refuses any minus.
TEST(StringNumberConversionsTest, IntegerTable) {
  constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
  constexpr uint64_t kUint64Max = std::numeric_limits<uint64_t>::max();
  const IntegerCase kCases[] = {
      {"0", 0, 0, 0},
      {"42", 42, 42, 42},
      {"+42", 42, 42, 42},
      {"-42", -42, -42, std::nullopt},
      {"-0", 0, 0, std::nullopt},
      {"007", 7, 7, 7},
      {"2147483647", 2147483647, 2147483647, 2147483647},
      {"2147483648", std::nullopt, 2147483648, 2147483648},
      {"-2147483648", -2147483647 - 1, -2147483648LL, std::nullopt},
      {"-2147483649", std::nullopt, -2147483649LL, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, 9223372036854775808ULL},
      {"-9223372036854775808", std::nullopt, kInt64Min, std::nullopt},
      {"18446744073709551615", std::nullopt, std::nullopt, kUint64Max},
      {"18446744073709551616", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt, std::nullopt},
      {"\t1", std::nullopt, std::nullopt, std::nullopt},
      {"1\n", std::nullopt, std::nullopt, std::nullopt},
      {"- 1", std::nullopt, std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt, std::nullopt},
      {std::string("1\0", 2), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const IntegerCase& test_case : kCases) {
    SCOPED_TRACE("input: \"" + test_case.input + "\"");
    // No row expects -7, so finding it afterwards shows that the parser did not write.
    int as_int = -7;
    EXPECT_EQ(StringToInt(test_case.input, &as_int), test_case.as_int.has_value());
    EXPECT_EQ(as_int, test_case.as_int.value_or(-7)) << "failure must leave the output alone";
    int64_t as_int64 = -7;
    EXPECT_EQ(StringToInt64(test_case.input, &as_int64), test_case.as_int64.has_value());
    EXPECT_EQ(as_int64, test_case.as_int64.value_or(-7));
    uint64_t as_uint64 = 7;
    EXPECT_EQ(StringToUint64(test_case.input, &as_uint64), test_case.as_uint64.has_value());
    EXPECT_EQ(as_uint64, test_case.as_uint64.value_or(7));
  }
}

// Covers both ends of the double range: 1e309 is too large and 1e-400 would vanish to zero, so
// both are refused, while the subnormal 4.9e-324 is accepted. "5." and ".5" show that digits on
// one side of the point are enough, but "." alone is not.
TEST(StringNumberConversionsTest, DoubleTable) {
  const struct {
    const char* input;
    std::optional<double> value;
  } kCases[] = {
      {"0", 0.0},
      {"1.5", 1.5},
      {"+1.5", 1.5},
      {"-1.5", -1.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"-2.5E-3", -0.0025},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1e309", std::nullopt},
      {"-1e309", std::nullopt},
      {"1e-400", std::nullopt},
      {"4.9e-324", 4.9e-324},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"nan", std::nullopt},
      {"0x1p3", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {" 1.5", std::nullopt},
      {"1.5 ", std::nullopt},
      {"1,5", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.input);
    double value = -7;
    EXPECT_EQ(StringToDouble(test_case.input, &value), test_case.value.has_value());
    // Exact comparison is intended, since the parser and the compiler should both round the text
    // to the nearest double.
    EXPECT_EQ(value, test_case.value.value_or(-7));
  }
}

TEST(StringNumberConversionsTest, NumberToStringRoundTrips) {
  EXPECT_EQ(NumberToString(0), "0");
  EXPECT_EQ(NumberToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(NumberToString(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(NumberToString(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(NumberToString(0.1), "0.1");
  EXPECT_EQ(NumberToString(-2.5), "-2.5");
  // Scientific form is chosen because it is shorter than the 22 digits of the fixed form.
  EXPECT_EQ(NumberToString(1e21), "1e+21");
  // Values that strain shortest formatting: 0.1 + 0.2 needs 17 significant digits, 5e-324 is the
  // smallest subnormal and the last is the largest finite double.
  for (double value : {0.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308}) {
    double parsed = 0;
    ASSERT_TRUE(StringToDouble(NumberToString(value), &parsed)) << NumberToString(value);
    EXPECT_EQ(parsed, value);
  }
}

TEST(StringNumberConversionsTest, Hex) {
  // The length is given because the first byte is NUL, which would otherwise end the string at
  // once.
  EXPECT_EQ(HexEncode(std::string("\x00\x7f\x80\xff", 4)), "007F80FF");
  EXPECT_EQ(HexEncode(std::string()), "");

  std::vector<uint8_t> bytes;
  EXPECT_TRUE(HexStringToBytes("007f80FF", &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x7f, 0x80, 0xff}));
  // These fail for different reasons: "0" and " 01" have an odd length, the others an even length
  // but a character that is not a hex digit.
  for (const char* bad : {"0", "0g", "+1", "-1", " 01", "0x"}) {
    std::vector<uint8_t> untouched{1};
    EXPECT_FALSE(HexStringToBytes(bad, &untouched)) << bad;
    EXPECT_EQ(untouched, std::vector<uint8_t>{1});
  }

  uint64_t value = 0;
  EXPECT_TRUE(HexStringToUInt64("ffffffffffffffff", &value));
  EXPECT_EQ(value, std::numeric_limits<uint64_t>::max());
  // Seventeen digits, equal to 2 to the power 64, which is one more than the type can hold.
  EXPECT_FALSE(HexStringToUInt64("10000000000000000", &value));
  EXPECT_FALSE(HexStringToUInt64("0x10", &value));
  EXPECT_FALSE(HexStringToUInt64("+10", &value));
  EXPECT_FALSE(HexStringToUInt64("", &value));
}

}  // namespace
}  // namespace base
