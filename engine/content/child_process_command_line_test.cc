/*
 * Builds child command lines from one fixed main-process command line and checks what each process
 * type receives. The fixture installs a recording browser client and overrides the child
 * executable's path, so the results depend neither on the embedder nor on the test binary. The
 * feature list is process-wide state and is cleared before and after each test; tests that need a
 * list or trials install their own.
 */
#include "engine/content/child_process_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/feature_list.h"
#include "engine/base/field_trial.h"
#include "engine/base/path_service.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/content_switches.h"

namespace content {
namespace {

// Records the hook's calls and adds one switch of its own.
class RecordingBrowserClient : public ContentBrowserClient {
 public:
  void AppendExtraCommandLineSwitches(base::CommandLine* command_line,
                                      int child_process_id) override {
    // Kept as a list so that a test can check the number and order of the calls as well as the
    // ids.
    seen_ids.push_back(child_process_id);
    // The engine's part is complete when the embedder's hook runs.
    seen_type = command_line->GetSwitchValueASCII(switches::kProcessType);
    command_line->AppendSwitch("embedder-switch");
  }
  std::vector<int> seen_ids;
  std::string seen_type;
};

class ChildProcessCommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    // A list left by an earlier test would take the place of the command line's feature switches.
    base::FeatureList::ClearInstanceForTesting();
    // The first string is the program. --unrelated stands for a switch that no type takes over,
    // and --no-sandbox for one without a value.
    browser_command_line_ = base::CommandLine(std::vector<std::string>{
        "/opt/app/brindlex", "--enable-logging=stderr", "--v=1", "--lang=de", "--no-sandbox",
        "--allow-file-access-from-files", "--enable-features=A", "--force-fieldtrials=T/g/",
        "--unrelated=1"});
    client_.set_browser(&browser_client_);
    SetContentClient(&client_);
  }
  void TearDown() override {
    // The client is a member of this fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    SetContentClient(nullptr);
    base::FeatureList::ClearInstanceForTesting();
  }

  // Only a placeholder until SetUp() assigns the real command line.
  base::CommandLine browser_command_line_{base::CommandLine::NO_PROGRAM};
  base::ScopedPathOverride child_exe_{kPathKeyChildProcessExe, base::FilePath("/opt/app/child"),
                                      /*is_absolute=*/true, /*create=*/false};
  RecordingBrowserClient browser_client_;
  ContentClient client_;
};

// One process type with the switches its child must have and those it must not have.
struct TypeCase {
  const char* type;
  std::vector<std::string> copied;
  std::vector<std::string> not_copied;
};

TEST_F(ChildProcessCommandLineTest, CopiesTheEngineSwitchesOfEachType) {
  const TypeCase cases[] = {
      {switches::kRendererProcess,
       {"enable-logging", "v", "lang", "no-sandbox", "allow-file-access-from-files"},
       {"unrelated"}},
      {switches::kUtilityProcess,
       {"enable-logging", "v", "lang", "no-sandbox"},
       {"allow-file-access-from-files", "unrelated"}},
      {switches::kGpuProcess,
       {"enable-logging", "v", "no-sandbox"},
       {"lang", "allow-file-access-from-files", "unrelated"}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    const base::CommandLine child = BuildChildProcessCommandLine(c.type, 7, browser_command_line_);
    EXPECT_EQ(child.GetProgram().value(), "/opt/app/child");
    EXPECT_EQ(child.GetSwitchValueASCII(switches::kProcessType), c.type);
    for (const std::string& name : c.copied) {
      // Equal values alone would prove little for --no-sandbox, which has none, so presence is
      // checked as well.
      EXPECT_EQ(child.GetSwitchValueNative(name), browser_command_line_.GetSwitchValueNative(name))
          << name;
      EXPECT_TRUE(child.HasSwitch(name)) << name;
    }
    for (const std::string& name : c.not_copied)
      EXPECT_FALSE(child.HasSwitch(name)) << name;
    EXPECT_TRUE(child.HasSwitch("embedder-switch"));
    EXPECT_EQ(browser_client_.seen_type, c.type);
  }
  // One hook call for each of the three types, each with the id 7 given to the builder.
  EXPECT_EQ(browser_client_.seen_ids, (std::vector<int>{7, 7, 7}));
}

// SetUp() cleared the feature list and no trial list is created here, so both fallbacks to the
// command line are taken.
TEST_F(ChildProcessCommandLineTest, CarriesTheCommandLinesFeaturesWithoutAList) {
  const base::CommandLine child =
      BuildChildProcessCommandLine(switches::kRendererProcess, 1, browser_command_line_);
  EXPECT_EQ(child.GetSwitchValueASCII(base::switches::kEnableFeatures), "A");
  // The main process's line has no --disable-features, and the copy must not invent an empty one.
  EXPECT_FALSE(child.HasSwitch(base::switches::kDisableFeatures));
  EXPECT_EQ(child.GetSwitchValueASCII(base::switches::kForceFieldTrials), "T/g/");
}

TEST_F(ChildProcessCommandLineTest, CarriesTheResolvedFeatureState) {
  // The main process's list holds what the embedder added to the command line's lists.
  ASSERT_TRUE(base::FeatureList::InitializeInstance("A,B", "B,C"));
  // Exists from here to the end of the test, so the builder reads trials from it and not from the
  // command line.
  base::FieldTrialList trials;
  ASSERT_TRUE(base::FieldTrialList::CreateTrialsFromString("U/h"));
  const base::CommandLine child =
      BuildChildProcessCommandLine(switches::kUtilityProcess, 1, browser_command_line_);
  // B was given both as enabled and as disabled: enabling wins, so it stays in this list and only
  // C is left in the other.
  EXPECT_EQ(child.GetSwitchValueASCII(base::switches::kEnableFeatures), "A,B");
  EXPECT_EQ(child.GetSwitchValueASCII(base::switches::kDisableFeatures), "C");
  // The registry writes "U/h" back with a closing slash. The command line's T/g/ is absent because
  // the registry replaces it.
  EXPECT_EQ(child.GetSwitchValueASCII(base::switches::kForceFieldTrials), "U/h/");
}

TEST_F(ChildProcessCommandLineTest, WithoutABrowserClientOnlyTheEngineComposes) {
  // The content client itself stays installed, so this covers the inner of the builder's two null
  // checks.
  client_.set_browser(nullptr);
  const base::CommandLine child =
      BuildChildProcessCommandLine(switches::kGpuProcess, 3, browser_command_line_);
  EXPECT_FALSE(child.HasSwitch("embedder-switch"));
  EXPECT_TRUE(child.HasSwitch(switches::kNoSandbox));
}

}  // namespace
}  // namespace content
