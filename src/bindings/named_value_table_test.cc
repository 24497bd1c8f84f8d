/*
 * Checks the named-value table helpers: the name order they require, the lookup from script
 * strings to enumeration values, and the way back from values to names. Order is checked mostly at
 * compile time, the rest by running small scripts against two shared tables. Several failing cases
 * also check that the destination keeps its earlier value or that the normaliser did not run.
 */
#include "src/bindings/named_value_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/base/string_util.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

// The values differ from the table positions ("low" is 10 but stands at index 2), so a lookup that
// returned a position would not pass.
enum class Level : int32_t { kLow = 10, kMiddle = 20, kHigh = 30, kHigher = 31, kTop = 40 };

// Five entries, with a name that is a prefix of another ("high" / "higher").
constexpr auto kLevelNames = std::to_array<NamedValue<Level>>({
    {"high", Level::kHigh},
    {"higher", Level::kHigher},
    {"low", Level::kLow},
    {"middle", Level::kMiddle},
    {"top", Level::kTop},
});
static_assert(IsSortedByName(kLevelNames));

// An 8-bit enumeration in a two-entry table.
enum class QueryKind : uint8_t { kAddress = 1, kText = 16 };
constexpr auto kQueryKindNames = std::to_array<NamedValue<QueryKind>>({
    {"A", QueryKind::kAddress},
    {"TXT", QueryKind::kText},
});
static_assert(IsSortedByName(kQueryKindNames));

TEST(NamedValueTableOrderTest, NamesAscendByUnsignedBytesWithPrefixesFirst) {
  constexpr auto prefix_first = std::to_array<NamedValue<int>>({{"ab", 0}, {"abc", 1}});
  constexpr auto prefix_last = std::to_array<NamedValue<int>>({{"abc", 0}, {"ab", 1}});
  // 'z' (0x7a) sorts before the first byte of "é" (0xc3) only when bytes compare as unsigned.
  constexpr auto high_bytes = std::to_array<NamedValue<int>>({{"z", 0}, {"\xc3\xa9", 1}});
  // The comparison is strict: "a" < "a" is false, so the equal names are refused at index 1.
  constexpr auto repeated = std::to_array<NamedValue<int>>({{"a", 0}, {"a", 1}, {"b", 2}});
  constexpr auto upper_first = std::to_array<NamedValue<int>>({{"B", 0}, {"a", 1}});
  static_assert(IsSortedByName(prefix_first));
  static_assert(!IsSortedByName(prefix_last));
  static_assert(IsSortedByName(high_bytes));
  static_assert(!IsSortedByName(repeated), "a name given twice would hide one of its values");
  static_assert(IsSortedByName(upper_first));
  // The search must use the same order as the compile-time check. With signed bytes 0xc3 would be
  // negative, and the search would stop at "z" and miss this entry.
  EXPECT_NE(FindNamedValue(high_bytes, "\xc3\xa9"), nullptr);
}

class NamedValueTableTest : public v8_helpers::testing::V8Test {};

TEST_F(NamedValueTableTest, LookupEnumByNameTable) {
  // The failing names end in different places: 'hig' lands on "high" and 'highest' on "low", where
  // the exact comparison refuses them, while 'top ' runs past the last entry. The number 30 equals
  // kHigh's value, yet it is not a string.
  struct Case {
    const char* source;
    bool found;
    Level expected;
  };
  // The destination starts as kMiddle.
  const Case cases[] = {
      {"'high'", true, Level::kHigh},       {"'higher'", true, Level::kHigher},
      {"'low'", true, Level::kLow},         {"'middle'", true, Level::kMiddle},
      {"'top'", true, Level::kTop},         {"'High'", false, Level::kMiddle},
      {"'hig'", false, Level::kMiddle},     {"'highest'", false, Level::kMiddle},
      {"'top '", false, Level::kMiddle},    {"''", false, Level::kMiddle},
      {"'lo\\0w'", false, Level::kMiddle},  {"30", false, Level::kMiddle},
      {"undefined", false, Level::kMiddle}, {"new String('top')", false, Level::kMiddle},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    Level level = Level::kMiddle;
    EXPECT_EQ(LookupEnumByName(isolate(), RunScript(test_case.source), kLevelNames, &level),
              test_case.found);
    EXPECT_EQ(level, test_case.expected);
    // After a failed lookup `level` is still kMiddle, whose name is not the source text, so the
    // way back is checked for found names alone.
    if (test_case.found) {
      v8::Local<v8::Value> name = NamedValueToScript(isolate(), kLevelNames, level);
      EXPECT_TRUE(name->StrictEquals(RunScript(test_case.source)));
    }
  }
}

TEST_F(NamedValueTableTest, NormaliserRunsBeforeTheLookup) {
  v8::HandleScope scope(isolate());
  auto upper_case = [](std::string* text) { *text = base::ToUpperASCII(*text); };
  QueryKind kind = QueryKind::kAddress;
  EXPECT_TRUE(LookupEnumByName(isolate(), RunScript("'txt'"), kQueryKindNames, &kind, upper_case));
  EXPECT_EQ(kind, QueryKind::kText);
  // Without the normaliser "txt" sorts after "TXT", so the search reaches the end of the table.
  EXPECT_FALSE(LookupEnumByName(isolate(), RunScript("'txt'"), kQueryKindNames, &kind));

  bool normaliser_ran = false;
  EXPECT_FALSE(LookupEnumByName(isolate(), RunScript("1"), kQueryKindNames, &kind,
                                [&normaliser_ran](std::string*) { normaliser_ran = true; }));
  EXPECT_FALSE(normaliser_ran) << "only a string is normalised";
}

TEST_F(NamedValueTableTest, ValueWithoutANameHasNoScriptName) {
  v8::HandleScope scope(isolate());
  EXPECT_EQ(NameOfValue(kLevelNames, Level::kHigher), "higher");
  // The enumeration's underlying type is fixed, so 99 is a valid Level that no entry holds.
  EXPECT_EQ(NameOfValue(kLevelNames, static_cast<Level>(99)), std::nullopt);
  EXPECT_TRUE(NamedValueToScript(isolate(), kLevelNames, static_cast<Level>(99)).IsEmpty());
}

}  // namespace
}  // namespace brindlex
