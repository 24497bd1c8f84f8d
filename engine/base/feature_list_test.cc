/*
 * Tests the parsing of the two feature lists and the process-wide instance separately. The parse
 * cases fill a local FeatureList and compare the lists it rebuilds, so they leave the installed
 * instance alone. The instance tests install lists through the static methods and look at the
 * outcome with IsEnabled().
 */
#include "engine/base/feature_list.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

constexpr Feature kOnByDefault{"OnByDefault", FEATURE_ENABLED_BY_DEFAULT};
constexpr Feature kOffByDefault{"OffByDefault", FEATURE_DISABLED_BY_DEFAULT};

// One pair of input lists and the pair expected back. The label becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
struct ParseCase {
  const char* label;
  const char* enable;
  const char* disable;
  // The overrides as GetFeatureOverrides() rebuilds them.
  const char* expected_enable;
  const char* expected_disable;
};

class FeatureListParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(FeatureListParseTest, OverridesRebuildAsExpected) {
  const ParseCase& c = GetParam();
  FeatureList list;
  list.InitializeFromCommandLine(c.enable, c.disable);
  std::string enable;
  std::string disable;
  list.GetFeatureOverrides(&enable, &disable);
  EXPECT_EQ(enable, c.expected_enable);
  EXPECT_EQ(disable, c.expected_disable);
}

// In "first_mention_wins" the disable list "B,A,C" keeps only C, since A and B are already
// enabled. In "bad_names_refused" the inner space, the control byte and the empty name before '<'
// each cost only their own entry, and "Ok_1.x-y" survives between them.
INSTANTIATE_TEST_SUITE_P(
    Lists,
    FeatureListParseTest,
    testing::Values(ParseCase{"empty", "", "", "", ""},
                    ParseCase{"leading_comma", ",A", ",B,C", "A", "B,C"},
                    ParseCase{"blanks_and_empty_items", " A , ,B,, ", "\tC ", "A,B", "C"},
                    ParseCase{"trial_and_parameters_cut", "A<Trial,B:k/v", "C<T:x", "A,B", "C"},
                    ParseCase{"first_mention_wins", "A,B", "B,A,C", "A,B", "C"},
                    ParseCase{"duplicate_in_one_list", "A,A", "", "A", ""},
                    ParseCase{"bad_names_refused", "A b,\x01,Ok_1.x-y,<T", "sp ace", "Ok_1.x-y",
                              ""}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

class FeatureListInstanceTest : public testing::Test {
 protected:
  // The installed list outlives a test, and a leftover one would make the next
  // InitializeInstance() return false, so it is cleared on both sides.
  void SetUp() override { FeatureList::ClearInstanceForTesting(); }
  void TearDown() override { FeatureList::ClearInstanceForTesting(); }
};

TEST_F(FeatureListInstanceTest, DefaultsWithoutAList) {
  EXPECT_EQ(FeatureList::GetInstance(), nullptr);
  EXPECT_TRUE(FeatureList::IsEnabled(kOnByDefault));
  EXPECT_FALSE(FeatureList::IsEnabled(kOffByDefault));
}

TEST_F(FeatureListInstanceTest, OverridesWinOverDefaults) {
  // Each feature is overridden to the opposite of its default, so neither result below could come
  // from the default.
  ASSERT_TRUE(FeatureList::InitializeInstance("OffByDefault", "OnByDefault"));
  EXPECT_FALSE(FeatureList::IsEnabled(kOnByDefault));
  EXPECT_TRUE(FeatureList::IsEnabled(kOffByDefault));
}

TEST_F(FeatureListInstanceTest, TheFirstInstalledListStays) {
  ASSERT_TRUE(FeatureList::InitializeInstance("OffByDefault", ""));
  FeatureList* first = FeatureList::GetInstance();
  // Asks for the opposite state, so the last check would fail if this list had replaced the first
  // or been merged into it.
  EXPECT_FALSE(FeatureList::InitializeInstance("", "OffByDefault"));
  EXPECT_FALSE(FeatureList::SetInstance(std::make_unique<FeatureList>()));
  EXPECT_EQ(FeatureList::GetInstance(), first);
  EXPECT_TRUE(FeatureList::IsEnabled(kOffByDefault));
}

}  // namespace
}  // namespace base
