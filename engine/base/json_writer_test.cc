/*
 * Compares the writer's output with exact text, and reads some of it back through JSONReader to
 * check that values and number types survive. Checks that expect success go through WriteOrDie();
 * the refusal test calls JSONWriter directly, so that it can look at the string left after a
 * failure. Layout, omitted BINARY values and escaping each have their own test.
 */
#include "engine/base/json_writer.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/json_reader.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using namespace std::string_literals;

// A failed write is recorded with EXPECT and the test goes on, with the empty string the writer
// leaves.
std::string WriteOrDie(const Value& value, int options = 0) {
  std::string json;
  EXPECT_TRUE(JSONWriter::WriteWithOptions(value, options, &json));
  return json;
}

// Keys go in with zeta before alpha, so sorted output cannot come from insertion order.
// SetByDottedPath() creates the inner dictionary "nested" on the way to "double".
Value::Dict SampleDict() {
  Value::Dict dict;
  dict.Set("zeta", 1);
  dict.Set("alpha", "a");
  Value::List list;
  list.Append(true);
  list.Append(Value());
  list.Append(Value::Dict());
  list.Append(Value::List());
  dict.Set("list", std::move(list));
  dict.SetByDottedPath("nested.double", Value(2.5));
  return dict;
}

TEST(JSONWriterTest, WritesCompactTextInKeyOrder) {
  EXPECT_EQ(WriteOrDie(Value(SampleDict())),
            "{\"alpha\":\"a\",\"list\":[true,null,{},[]],\"nested\":{\"double\":2.5},\"zeta\":1}");
  // Spelled as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
  // not be an int either.
  EXPECT_EQ(WriteOrDie(Value(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(WriteOrDie(Value(false)), "false");
}

TEST(JSONWriterTest, PrettyPrintIndentsByThreeSpaces) {
  EXPECT_EQ(WriteOrDie(Value(SampleDict()), JSONWriter::OPTIONS_PRETTY_PRINT),
            "{\n"
            "   \"alpha\": \"a\",\n"
            "   \"list\": [\n"
            "      true,\n"
            "      null,\n"
            "      {},\n"
            "      []\n"
            "   ],\n"
            "   \"nested\": {\n"
            "      \"double\": 2.5\n"
            "   },\n"
            "   \"zeta\": 1\n"
            "}\n");
  EXPECT_EQ(WriteOrDie(Value(3), JSONWriter::OPTIONS_PRETTY_PRINT), "3\n");
}

// Whole numbers below 2^53, which is 9007199254740992, take the fixed form; from there on the
// shortest form wins, hence 1e+20 in place of 21 digits.
TEST(JSONWriterTest, DoublesTakeTheShortestRoundTripForm) {
  struct {
    double value;
    const char* preserved;
    const char* omitted;
  } cases[] = {
      {1.0, "1.0", "1"},
      {-0.0, "-0.0", "-0"},
      {100.0, "100.0", "100"},
      {0.1, "0.1", "0.1"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {1.5e-7, "1.5e-07", "1.5e-07"},
      {1e21, "1e+21", "1e+21"},
      {3000000000.0, "3000000000.0", "3000000000"},
      {-9007199254740991.0, "-9007199254740991.0", "-9007199254740991"},
      {9007199254740992.0, "9007199254740992.0", "9007199254740992"},
      {1e20, "1e+20", "1e+20"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324", "5e-324"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.preserved);
    std::string preserved = WriteOrDie(Value(test.value));
    EXPECT_EQ(preserved, test.preserved);
    EXPECT_EQ(WriteOrDie(Value(test.value), JSONWriter::OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION),
              test.omitted);
    // Read back, the preserved form is the same DOUBLE, bit for bit.
    std::optional<Value> reread = JSONReader::Read(preserved);
    ASSERT_TRUE(reread && reread->is_double());
    // -0.0 == 0.0 is true, so the comparison below would miss a lost sign.
    EXPECT_EQ(std::signbit(reread->GetDouble()), std::signbit(test.value));
    EXPECT_EQ(reread->GetDouble(), test.value);
  }
  // Without preservation an integral double reads back as an INTEGER.
  EXPECT_EQ(
      JSONReader::Read(WriteOrDie(Value(4.0), JSONWriter::OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION)),
      Value(4));
}

TEST(JSONWriterTest, RefusesWhatJSONCannotExpress) {
  // Starts non-empty so that the first check proves the writer cleared it.
  std::string json = "stale";
  EXPECT_FALSE(JSONWriter::Write(Value(Value::BlobStorage{1, 2}), &json));
  EXPECT_EQ(json, "");
  for (double bad :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    // Inside a list the writer has already appended "[" when it meets the bad number, so this
    // checks that partial text is removed.
    Value::List list;
    list.Append(bad);
    EXPECT_FALSE(JSONWriter::Write(Value(std::move(list)), &json));
    EXPECT_EQ(json, "");
  }
  Value::Dict nested;
  // Even an empty blob is BINARY, and the failure has to come up through two dictionaries.
  nested.SetByDottedPath("a.b", Value(Value::BlobStorage{}));
  EXPECT_FALSE(JSONWriter::WriteJson(Value(std::move(nested))).has_value());
}

TEST(JSONWriterTest, OmitBinaryValuesDropsThemWithTheirKeys) {
  Value::Dict dict;
  dict.Set("blob", Value::BlobStorage{1});
  dict.Set("kept", 1);
  Value::List list;
  // Blobs stand on both sides of the 2, so a skipped element that still counted would show up as a
  // stray comma.
  list.Append(Value::BlobStorage{2});
  list.Append(2);
  list.Append(Value::BlobStorage{3});
  dict.Set("list", std::move(list));
  EXPECT_EQ(WriteOrDie(Value(std::move(dict)), JSONWriter::OPTIONS_OMIT_BINARY_VALUES),
            "{\"kept\":1,\"list\":[2]}");
  EXPECT_EQ(WriteOrDie(Value(Value::BlobStorage{}), JSONWriter::OPTIONS_OMIT_BINARY_VALUES), "");
}

TEST(JSONWriterTest, EscapesControlCharactersAndLineSeparators) {
  struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"quote\" backslash\\ slash/", R"("quote\" backslash\\ slash/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1f\x7f"s, "\"\\u0001\\u001f\x7f\""},
      {"nul\0end"s, R"("nul\u0000end")"},
      {"\xe2\x80\xa8 \xe2\x80\xa9", R"("\u2028 \u2029")"},
      {"\xc3\xa9\xf0\x9f\x98\x80", "\"\xc3\xa9\xf0\x9f\x98\x80\""},
      // Not UTF-8: replaced so that the output stays readable JSON.
      {"bad\xff\xc0\xaf!", "\"bad\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd!\""},
  };
  // Each text is tried as a value and as a dictionary key, which need the same escaping. In the
  // last row \xff, \xc0 and \xaf each become a U+FFFD of their own.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.json);
    EXPECT_EQ(WriteOrDie(Value(test.text)), test.json);
    Value::Dict dict;
    dict.Set(test.text, 0);
    EXPECT_EQ(WriteOrDie(Value(std::move(dict))), "{" + test.json + ":0}");
  }
}

TEST(JSONWriterTest, ReadWriteRoundTrips) {
  const char* kDocuments[] = {
      R"({"a":[1,2.5,-3e-05,"x\n\u2028",{"b":null}],"c":{},"d":[],"e":true})",
      R"([2147483647,-2147483648,2147483648.0,1e+300,"\u0000\u001f"])",
      R"({"":"empty key","é":"\u00e9"})",
  };
  for (const char* document : kDocuments) {
    SCOPED_TRACE(document);
    std::optional<Value> value = JSONReader::Read(document);
    ASSERT_TRUE(value.has_value());
    // The cast gives both items the type int; with mixed types the braced list could not be
    // deduced.
    for (int options : {0, static_cast<int>(JSONWriter::OPTIONS_PRETTY_PRINT)}) {
      std::optional<Value> reread = JSONReader::Read(WriteOrDie(*value, options));
      ASSERT_TRUE(reread.has_value());
      EXPECT_EQ(*reread, *value);
    }
  }
}

}  // namespace
}  // namespace base
