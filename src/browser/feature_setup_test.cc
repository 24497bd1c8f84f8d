/*
 * Checks the composed feature strings by themselves, then what installing them and creating forced
 * trials does to the process-wide registries. The string cases build a local command line and
 * leave global state alone. The other tests share a fixture that sets the process's command line
 * and, after each test, clears it together with the feature list.
 */
#include "src/browser/feature_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/feature_list.h"
#include "engine/base/field_trial.h"
#include "engine/content/content_features.h"

namespace brindlex {
namespace {

TEST(FeatureSetupTest, TheRuntimesChoicesFollowTheUsersLists) {
  struct Case {
    std::vector<std::string> switches;
    std::string enable;
    std::string disable;
  } cases[] = {
      {{},
       ",WindowControlsOverlay",
       ",SpareRendererProcess,AutofillFormUpload,AutofillServerSuggestions"},
      {{"--enable-features=A,B", "--disable-features=C"},
       "A,B,WindowControlsOverlay",
       "C,SpareRendererProcess,AutofillFormUpload,AutofillServerSuggestions"},
      {{"--enable-features="},
       ",WindowControlsOverlay",
       ",SpareRendererProcess,AutofillFormUpload,AutofillServerSuggestions"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), c.switches.begin(), c.switches.end());
    SCOPED_TRACE(testing::PrintToString(argv));
    const FeatureListSwitches lists = ComputeFeatureListSwitches(base::CommandLine(argv));
    EXPECT_EQ(lists.enable_features, c.enable);
    EXPECT_EQ(lists.disable_features, c.disable);
  }
}

class FeatureSetupProcessTest : public testing::Test {
 protected:
  void Init(std::vector<const char*> argv) {
    argv.insert(argv.begin(), "brindlex");
    base::CommandLine::Init(static_cast<int>(argv.size()), argv.data());
  }
  void TearDown() override {
    // A list left installed would carry over, since a later build finds it and changes nothing.
    base::FeatureList::ClearInstanceForTesting();
    base::CommandLine::Reset();
  }
};

TEST_F(FeatureSetupProcessTest, BuildsTheProcessFeatureListOnce) {
  // Both names end up in both lists: enabled is "SpareRendererProcess,WindowControlsOverlay",
  // while disabled starts with "WindowControlsOverlay,SpareRendererProcess".
  Init({"--enable-features=SpareRendererProcess", "--disable-features=WindowControlsOverlay"});
  FeatureListSwitchesBuild();
  // The user's enabling wins over the runtime's disabling; the runtime's enabling over the
  // user's disabling.
  EXPECT_TRUE(base::FeatureList::IsEnabled(features::kSpareRendererProcess));
  EXPECT_TRUE(base::FeatureList::IsEnabled(features::kWindowControlsOverlay));
  EXPECT_FALSE(base::FeatureList::IsEnabled(features::kAutofillFormUpload));
  EXPECT_FALSE(base::FeatureList::IsEnabled(features::kAutofillServerSuggestions));
  base::FeatureList* first = base::FeatureList::GetInstance();
  FeatureListSwitchesBuild();
  // The same pointer shows that the second call did not replace the instance.
  EXPECT_EQ(base::FeatureList::GetInstance(), first);
}

TEST_F(FeatureSetupProcessTest, ForcedFieldTrials) {
  Init({"--force-fieldtrials=Painting/Fast/"});
  // Without a registry nothing happens.
  FieldTrialsInit();
  // With a registry in place the same switch takes effect: "Painting/Fast/" makes trial Painting
  // with group Fast.
  base::FieldTrialList registry;
  EXPECT_FALSE(base::FieldTrialList::TrialExists("Painting"));
  FieldTrialsInit();
  EXPECT_EQ(base::FieldTrialList::FindFullName("Painting"), "Fast");
}

TEST_F(FeatureSetupProcessTest, AnEmptyTrialSwitchCreatesNoTrials) {
  Init({"--force-fieldtrials="});
  // The registry exists here, so the missing trials are due to the empty value.
  base::FieldTrialList registry;
  FieldTrialsInit();
  EXPECT_EQ(base::FieldTrialList::AllTrialsAsString(), "");
}

}  // namespace
}  // namespace brindlex
