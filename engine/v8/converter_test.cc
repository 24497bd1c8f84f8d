/*
 * Checks the converters against values produced by real script expressions. Most tests hand a
 * table of rows to CheckTable, which runs each expression, converts the result to native, compares
 * it, and converts it back. Rows without an expected value assert that the conversion is refused.
 * The remaining tests cover what a table cannot express: pending exceptions, huge sparse arrays,
 * engine handles and values handed from native code to script.
 */
#include "engine/v8/converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"

namespace v8_helpers {
namespace {

class ConverterTest : public testing::V8Test {
 protected:
  // One row of a table: a script expression and the native value it must give, or nullopt when
  // the conversion must fail.
  template <typename T>
  struct Row {
    const char* script;
    // An empty optional stands for refusal, so false, 0 and "" remain usable as expected results.
    std::optional<T> expected;
  };

  // Script value -> native -> script value. Successful conversions must give the expected native
  // value and, converted back, a value that the script sees as equal to the original (unless
  // `round_trips` is false, for conversions that lose a distinction on purpose).
  template <typename T>
  void CheckTable(const std::vector<Row<T>>& rows, bool round_trips = true) {
    for (const Row<T>& row : rows) {
      // Adds the expression to any failure message, since all rows share the same assertion lines.
      SCOPED_TRACE(row.script);
      v8::HandleScope scope(isolate());
      v8::Local<v8::Value> original = RunScript(row.script);
      ASSERT_FALSE(original.IsEmpty());
      T native{};
      const bool converted = ConvertFromV8(isolate(), original, &native);
      // A fatal assertion leaves only this helper: the table's later rows are skipped, but the
      // calling test goes on. Once it holds, the continue below guarantees that row.expected has a
      // value when it is dereferenced.
      ASSERT_EQ(converted, row.expected.has_value());
      if (!converted)
        continue;
      EXPECT_EQ(native, *row.expected);
      v8::Local<v8::Value> back = ConvertToV8(isolate(), native);
      ASSERT_FALSE(back.IsEmpty());
      if (round_trips) {
        // Strict equality compares arrays by identity, so a converted copy never equals its
        // original and needs the second comparison.
        EXPECT_TRUE(back->StrictEquals(original) || SameArray(back, original));
      }
    }
  }

  // Arrays come back as new arrays: compare them by their JSON text.
  bool SameArray(v8::Local<v8::Value> a, v8::Local<v8::Value> b) {
    if (!a->IsArray() || !b->IsArray())
      return false;
    return Json(a) == Json(b);
  }

  std::string Json(v8::Local<v8::Value> value) {
    // ToLocalChecked aborts the process when stringifying fails, so this suits only plain data
    // such as the arrays in these tables.
    v8::Local<v8::String> json = v8::JSON::Stringify(context(), value).ToLocalChecked();
    std::string text;
    ConvertFromV8(isolate(), json, &text);
    return text;
  }
};

TEST_F(ConverterTest, Booleans) {
  // Booleans follow the script's truthiness and never fail.
  CheckTable<bool>({{"true", true}, {"false", false}});
  // The round trip is off because the result is a real boolean: 0 comes back as false, which is
  // not strictly equal to 0.
  CheckTable<bool>({{"0", false}, {"'x'", true}, {"undefined", false}, {"({})", true}},
                   /*round_trips=*/false);
}

TEST_F(ConverterTest, Int32) {
  // Covers both ends of the range and the first value past the top, 2^31. The string '5' and the
  // BigInt 5n show that nothing is coerced, not even when the value would fit.
  CheckTable<int32_t>({
      {"5", 5},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483648", std::nullopt},
      {"1.5", std::nullopt},
      {"NaN", std::nullopt},
      {"'5'", std::nullopt},
      {"5n", std::nullopt},
      {"undefined", std::nullopt},
  });
}

TEST_F(ConverterTest, Uint32) {
  // 4294967295 is 2^32 - 1, the last value that fits; the row with 4294967296 is one past it.
  CheckTable<uint32_t>({
      {"0", 0u},
      {"4294967295", std::numeric_limits<uint32_t>::max()},
      {"-1", std::nullopt},
      {"4294967296", std::nullopt},
  });
}

TEST_F(ConverterTest, Int64) {
  // The range is lopsided: -(2 ** 63) is an exact double and the smallest int64_t, while 2 ** 63
  // is already one too large. The magnitudes in the accepted rows are powers of two, so they
  // survive the trip through double.
  CheckTable<int64_t>({
      {"2 ** 53", int64_t{1} << 53},
      {"-(2 ** 53)", -(int64_t{1} << 53)},
      {"-(2 ** 63)", std::numeric_limits<int64_t>::min()},
      {"2 ** 63", std::nullopt},
      {"1.5", std::nullopt},
      {"Infinity", std::nullopt},
      {"'1'", std::nullopt},
  });
  // BigInts that fit are taken; they come back as numbers.
  CheckTable<int64_t>({{"-9007199254740993n", -9007199254740993}, {"2n ** 63n", std::nullopt}},
                      /*round_trips=*/false);
}

TEST_F(ConverterTest, Uint64) {
  // 2 ** 63 is refused for int64_t but fits here, which shows that the two types use different
  // limits.
  CheckTable<uint64_t>({
      {"0", 0u},
      {"2 ** 63", uint64_t{1} << 63},
      {"-1", std::nullopt},
      {"2 ** 64", std::nullopt},
      {"0.5", std::nullopt},
  });
  // The largest uint64_t has no exact double and would round to 2^64, so this row passes only if
  // the BigInt is read directly.
  CheckTable<uint64_t>(
      {{"18446744073709551615n", std::numeric_limits<uint64_t>::max()}, {"-1n", std::nullopt}},
      /*round_trips=*/false);
}

TEST_F(ConverterTest, Doubles) {
  CheckTable<double>({
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"1e308", 1e308},
      {"'1.5'", std::nullopt},
      {"null", std::nullopt},
  });
}

TEST_F(ConverterTest, Utf8Strings) {
  // The doubled backslashes leave the escapes for the script parser to resolve. The NUL row gives
  // its length, 3, because a std::string built from the bare literal would stop at "a".
  CheckTable<std::string>({
      {"''", ""},
      {"'plain'", "plain"},
      {"'h\\u00e9llo \\u{1F600}'", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
      {"'a\\0b'", std::string("a\0b", 3)},
      {"5", std::nullopt},
      {"new String('boxed')", std::nullopt},
      {"undefined", std::nullopt},
  });
  // An unpaired surrogate cannot be UTF-8: it becomes U+FFFD.
  CheckTable<std::string>({{"'\\ud800'", "\xEF\xBF\xBD"}}, /*round_trips=*/false);
}

TEST_F(ConverterTest, Utf16Strings) {
  // The emoji is a surrogate pair, two char16_t units, and must arrive as both halves in order.
  CheckTable<std::u16string>({
      {"'h\\u00e9'", u"h\u00e9"},
      {"'\\u{1F600}'", u"\U0001F600"},
      // UTF-16 keeps unpaired surrogates.
      {"'\\ud800'", std::u16string(1, char16_t{0xd800})},
      {"1", std::nullopt},
  });
}

TEST_F(ConverterTest, FilePaths) {
  CheckTable<base::FilePath>({
      {"'/tmp/a b/c.txt'", base::FilePath("/tmp/a b/c.txt")},
      {"'relative/p\\u00e4th'", base::FilePath("relative/p\xC3\xA4th")},
      // A NUL would make the kernel see another path than the script wrote.
      {"'/tmp/a\\0/../b'", std::nullopt},
      {"5", std::nullopt},
  });
}

TEST_F(ConverterTest, Vectors) {
  // One bad element fails the whole array. The hole in [1, , 3] reads as undefined, which is no
  // int32_t, and an object with a length and indexed properties is still not an array.
  CheckTable<std::vector<int32_t>>({
      {"[]", std::vector<int32_t>{}},
      {"[1, 2, 3]", std::vector<int32_t>{1, 2, 3}},
      {"[1, 'x']", std::nullopt},
      {"[1, , 3]", std::nullopt},
      {"({length: 1, 0: 1})", std::nullopt},
      {"'123'", std::nullopt},
  });
  // The inner array is not joined into the text 'a': elements follow the same strict rule as
  // single strings.
  CheckTable<std::vector<std::string>>({
      {"['a', 'b']", std::vector<std::string>{"a", "b"}},
      {"[['a']]", std::nullopt},
  });
}

TEST_F(ConverterTest, VectorReadsRunGettersAndStopAtAThrowingOne) {
  // Starts with an element in it, but the contents are not checked afterwards, since a failed
  // vector conversion leaves them unspecified.
  std::vector<int32_t> values = {7};
  v8::Local<v8::Value> array = RunScript(
      "const a = [1, 2]; Object.defineProperty(a, 1, {get() { throw new Error('no'); }}); a");
  // Declared after the script has run, so what it catches comes from the conversion. Index 0
  // converts, the getter at index 1 throws, and the exception stays pending when the conversion
  // answers false.
  v8::TryCatch try_catch(isolate());
  EXPECT_FALSE(ConvertFromV8(isolate(), array, &values));
  EXPECT_TRUE(try_catch.HasCaught());
}

// Converting a huge sparse array would allocate for every hole; it fails at once instead.
TEST_F(ConverterTest, HugeSparseArraysFailWithoutAllocating) {
  // Neither element type can refuse a hole: undefined converts to false for bool and passes as a
  // plain value below. Only the length limit of 2^27 stops these loops; the two arrays have
  // lengths 2^32 - 1 and 2^31 + 1.
  std::vector<bool> flags;
  EXPECT_FALSE(ConvertFromV8(isolate(), RunScript("new Array(2 ** 32 - 1)"), &flags));
  std::vector<v8::Local<v8::Value>> values;
  EXPECT_FALSE(ConvertFromV8(isolate(), RunScript("const s = []; s[2 ** 31] = 1; s"), &values));
}

// Functions, arrays and promises are also objects, so their rows set two flags. null sets none,
// although typeof calls it an object.
TEST_F(ConverterTest, EngineHandlesCheckTheirType) {
  struct Case {
    const char* script;
    bool object, function, array, string, promise;
  } cases[] = {
      {"({})", true, false, false, false, false},
      {"(() => 1)", true, true, false, false, false},
      {"[1]", true, false, true, false, false},
      {"'s'", false, false, false, true, false},
      {"Promise.resolve()", true, false, false, false, true},
      {"1", false, false, false, false, false},
      {"null", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    v8::Local<v8::Value> value = RunScript(c.script);
    v8::Local<v8::Object> object;
    v8::Local<v8::Function> function;
    v8::Local<v8::Array> array;
    v8::Local<v8::String> string;
    v8::Local<v8::Promise> promise;
    EXPECT_EQ(ConvertFromV8(isolate(), value, &object), c.object);
    EXPECT_EQ(ConvertFromV8(isolate(), value, &function), c.function);
    EXPECT_EQ(ConvertFromV8(isolate(), value, &array), c.array);
    EXPECT_EQ(ConvertFromV8(isolate(), value, &string), c.string);
    EXPECT_EQ(ConvertFromV8(isolate(), value, &promise), c.promise);
    // A v8::Value handle accepts whatever the script produced, null included, and must hand back
    // the same value.
    v8::Local<v8::Value> any;
    EXPECT_TRUE(ConvertFromV8(isolate(), value, &any));
    EXPECT_TRUE(any->StrictEquals(value));
  }
}

TEST_F(ConverterTest, NativeToScript) {
  SetGlobal("list", ConvertToV8(isolate(), std::vector<std::string>{"a", "b\xC3\xA9"}));
  SetGlobal("nested", ConvertToV8(isolate(), std::vector<std::vector<int32_t>>{{1}, {2, 3}}));
  // The literal is a char array that decays to const char*, which picks that converter.
  SetGlobal("literal", ConvertToV8(isolate(), "text"));
  SetGlobal("path", ConvertToV8(isolate(), base::FilePath("/a/b")));
  EXPECT_EQ(RunScriptToString("JSON.stringify([list, nested, literal, path])"),
            "[[\"a\",\"b\xC3\xA9\"],[[1],[2,3]],\"text\",\"/a/b\"]");
  // Elements are made at once: a setter on Array.prototype never sees them.
  RunScript("Object.defineProperty(Array.prototype, 0, {set() { throw new Error('seen'); }})");
  // Storing the elements one by one with ordinary sets would reach the throwing setter at index 0.
  EXPECT_TRUE(ConvertToV8(isolate(), std::vector<int32_t>{1})->IsArray());
}

TEST_F(ConverterTest, StringsForTheEngine) {
  v8::Local<v8::String> normal = StringToV8(isolate(), "name");
  v8::Local<v8::String> symbol = StringToSymbol(isolate(), "name");
  ASSERT_FALSE(normal.IsEmpty());
  ASSERT_FALSE(symbol.IsEmpty());
  // Strict equality compares strings by content, so the internalised and the normal string are
  // equal even if they are separate engine objects.
  EXPECT_TRUE(normal->StrictEquals(symbol));
  EXPECT_TRUE(StringToV8(isolate(), u"\U0001F600")->StrictEquals(RunScript("'\\u{1F600}'")));
}

TEST_F(ConverterTest, DescribesValueTypes) {
  // The function and array rows guard the order of the checks, since both would also fit "an
  // object".
  struct Case {
    const char* script;
    const char* description;
  } cases[] = {
      {"undefined", "undefined"}, {"null", "null"},
      {"true", "a boolean"},      {"1", "a number"},
      {"1n", "a bigint"},         {"'s'", "a string"},
      {"Symbol()", "a symbol"},   {"(() => 1)", "a function"},
      {"[]", "an array"},         {"({})", "an object"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DescribeValueType(RunScript(c.script)), c.description) << c.script;
}

}  // namespace
}  // namespace v8_helpers
