/*
 * Exercises the registry of forced trials when there is none, with a table of texts, and through
 * lookups. Tests that need a registry build one on the stack; it serves the process until the test
 * body ends, so trials do not leak into the next test. The table test compares the whole registry
 * afterwards, which shows both what a text adds and that a refused one adds nothing.
 */
#include "engine/base/field_trial.h"

#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

TEST(FieldTrialListTest, NothingWithoutARegistry) {
  // Stops here if an earlier test left a registry alive, since the checks below need there to be
  // none.
  ASSERT_EQ(FieldTrialList::GetInstance(), nullptr);
  EXPECT_FALSE(FieldTrialList::CreateTrialsFromString("A/x/"));
  EXPECT_EQ(FieldTrialList::FindFullName("A"), "");
}

struct TrialCase {
  const char* label;
  const char* text;
  bool accepted;
  // Every trial afterwards, as AllTrialsAsString() writes them.
  const char* expected;
};

class FieldTrialStringTest : public testing::TestWithParam<TrialCase> {};

TEST_P(FieldTrialStringTest, CreatesAllOrNothing) {
  const TrialCase& c = GetParam();
  FieldTrialList registry;
  // An existing trial, to see what a conflicting text does to it.
  ASSERT_TRUE(FieldTrialList::CreateTrialsFromString("Old/Kept/"));
  EXPECT_EQ(FieldTrialList::CreateTrialsFromString(c.text), c.accepted);
  EXPECT_EQ(FieldTrialList::AllTrialsAsString(), c.expected);
}

// "A/g/Old/Other/" puts a good new pair before the conflict, so the unchanged result proves that A
// was not created on the way. Labels become part of the test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    FieldTrialStringTest,
    testing::Values(TrialCase{"empty_creates_nothing", "", true, "Old/Kept/"},
                    TrialCase{"two_trials", "B/g1/A/g2/", true, "A/g2/B/g1/Old/Kept/"},
                    TrialCase{"last_slash_optional", "A/g", true, "A/g/Old/Kept/"},
                    TrialCase{"activated_mark_dropped", "*A/g/", true, "A/g/Old/Kept/"},
                    TrialCase{"same_group_again", "Old/Kept/A/g/", true, "A/g/Old/Kept/"},
                    TrialCase{"odd_count", "A/g/B", false, "Old/Kept/"},
                    TrialCase{"empty_group", "A//B/g/", false, "Old/Kept/"},
                    TrialCase{"empty_trial", "/g/", false, "Old/Kept/"},
                    TrialCase{"bare_mark", "*/g/", false, "Old/Kept/"},
                    TrialCase{"moves_existing_trial", "A/g/Old/Other/", false, "Old/Kept/"},
                    TrialCase{"two_groups_in_one_text", "A/g/A/h/", false, "Old/Kept/"}),
    [](const testing::TestParamInfo<TrialCase>& info) { return std::string(info.param.label); });

TEST(FieldTrialListTest, FindsTheForcedGroup) {
  FieldTrialList registry;
  ASSERT_TRUE(FieldTrialList::CreateTrialsFromString("Painting/Fast"));
  EXPECT_TRUE(FieldTrialList::TrialExists("Painting"));
  EXPECT_EQ(FieldTrialList::FindFullName("Painting"), "Fast");
  EXPECT_FALSE(FieldTrialList::TrialExists("Layout"));
}

}  // namespace
}  // namespace base
