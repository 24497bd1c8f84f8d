// Black-box tests of the start-up delegate: the built `brindlex` runs as a child process with
// verbose logging on, and the tests read the order of the start-up hooks from its log lines.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/scoped_temp_dir.h"
#include "engine/content/browser_main.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_main_runner.h"
#include "gtest/gtest.h"
#include "src/app/startup_delegate.h"
#include "src/browser/browser_startup_stages.h"
#include "src/startup/role_not_built.h"
#include "tests/blackbox_test.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::ProcessResult;
using Hooks = std::vector<std::string>;

// Both switches are needed to see the hooks: HooksAreQuietWithoutVerboseLogging checks that
// "--enable-logging=stderr" alone shows none of them.
const std::vector<std::string> kVerboseLogging = {"--enable-logging=stderr", "--v=1"};

// The hook names of the log lines, in order.
Hooks HooksInLog(std::string_view log) {
  Hooks hooks;
  // The search goes on one character after the last match, so each prefix in the log gives one
  // name, and a log without any gives an empty list.
  for (size_t at = log.find(kStartupHookLogPrefix); at != std::string_view::npos;
       at = log.find(kStartupHookLogPrefix, at + 1)) {
    // The name is all the text between the prefix and the end of its line, so anything a log line
    // added after the name would become part of it.
    const size_t start = at + kStartupHookLogPrefix.size();
    const size_t end = log.find('\n', start);
    // A last line without a newline is taken to the end of the log: npos as the count means the
    // rest of the text.
    hooks.emplace_back(log.substr(start, end == std::string_view::npos ? end : end - start));
  }
  return hooks;
}

class StartupDelegateTest : public blackbox::BlackboxTest {
 protected:
  ProcessResult Run(const std::vector<std::string>& arguments) {
    return RunBrindlex(arguments, OptionsInTempFolder());
  }

  // Puts the logging switches before the test's own arguments, so {"--type=utility"} is run with
  // three arguments.
  ProcessResult RunVerbose(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = kVerboseLogging;
    all.insert(all.end(), arguments.begin(), arguments.end());
    return Run(all);
  }
};

// The expected list is put together from three parts: the hooks shared by all rows, those of the
// role, and the end. The main process has an end of its own, where RunRoleProcess comes before
// InvokedForChildProcess; in the child types it comes last.
TEST_F(StartupDelegateTest, HookOrderPerProcessType) {
  const Hooks first = {"CreateCommonClient", "StartupBasicComplete"};
  const Hooks child_end = {"InvokedForChildProcess", "ShouldInitializeMojoHook", "RunRoleProcess"};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Hooks role_hooks;  // between `first` and the end
    Hooks end;
    int exit_code;
  } cases[] = {
      // Given no application, the main process ends start-up with kExitCodeNoApplication.
      {"main process",
       {},
       {"CreateMainProcessClient", "StartupDataFileName", "StartupPreSandbox",
        "StartupSandboxReady"},
       {"RunRoleProcess", "InvokedForChildProcess", "ShouldInitializeMojoHook",
        "DelegateLateInitHook"},
       kExitCodeNoApplication},
      {"renderer",
       {"--type=renderer"},
       {"CreateRendererClient", "StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady"},
       child_end,
       content::kExitCodeRendererCannotStart},
      {"utility",
       {"--type=utility"},
       {"CreateUtilityClient", "StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady"},
       child_end,
       content::kExitCodeUtilityCannotStart},
      {"GPU: no snapshot question",
       {"--type=gpu-process"},
       {"CreateGpuClientHook", "StartupPreSandbox", "StartupSandboxReady"},
       child_end,
       content::kExitCodeChildMainNotBuilt},
      {"relauncher, without the rest of its command line",
       {"--type=relauncher"},
       {"StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady"},
       child_end,
       1},
      {"a type that only starts like the relauncher's",
       {"--type=relauncherX"},
       {"StartupDataFileName", "StartupPreSandbox", "StartupSandboxReady"},
       child_end,
       content::kExitCodeUnknownProcessType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunVerbose(c.arguments);
    // The exit code tells apart rows whose hooks are the same: relauncher and relauncherX log
    // identical lists, but only the first is a known type and ends with 1.
    EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
    Hooks expected = first;
    expected.insert(expected.end(), c.role_hooks.begin(), c.role_hooks.end());
    expected.insert(expected.end(), c.end.begin(), c.end.end());
    // Whole lists are compared, so a hook that is missing, repeated, added or out of order fails.
    // For the GPU row that is 2 + 3 + 3 = 8 names, for the main process 2 + 4 + 4 = 10.
    EXPECT_EQ(HooksInLog(result.err), expected) << Describe(result);
  }
}

// The hooks alone cannot show which role ran, so this test reads the messages: the exact type
// reaches the relauncher, and a longer type with the same beginning is reported as unknown.
TEST_F(StartupDelegateTest, RelauncherRoleRunsTheRelauncher) {
  // Without the relauncher's own arguments it starts nothing (its tests run it fully).
  const ProcessResult relauncher = RunVerbose({"--type=relauncher"});
  EXPECT_EQ(relauncher.exit_code, 1) << Describe(relauncher);
  EXPECT_TRUE(Contains(relauncher.err, "not a relauncher's command line")) << Describe(relauncher);
  // Run without verbose logging, so the message about the unknown type must appear on standard
  // error without the extra switches.
  const ProcessResult other = Run({"--type=relauncherX"});
  EXPECT_FALSE(Contains(other.err, "not a relauncher's command line")) << Describe(other);
  EXPECT_TRUE(Contains(other.err, "unknown process type \"relauncherX\"")) << Describe(other);
}

TEST_F(StartupDelegateTest, HooksAreQuietWithoutVerboseLogging) {
  // First no logging switch at all, then logging to standard error without "--v=1": neither may
  // show a hook.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--enable-logging=stderr"}}) {
    const ProcessResult result = Run(arguments);
    // The same exit code as in the verbose run of the main process shows that start-up got as far
    // as it does there, so the missing lines do not come from an early end.
    EXPECT_EQ(result.exit_code, kExitCodeNoApplication) << Describe(result);
    EXPECT_EQ(HooksInLog(result.err), Hooks{}) << Describe(result);
  }
}

// The type holds a real escape byte followed by "[2J", the sequence that clears a terminal.
// Printed raw, it would act on the terminal that shows the message.
TEST_F(StartupDelegateTest, UnknownTypeIsShownEscaped) {
  const ProcessResult result = Run({"--type=a\x1b[2Jb"});
  EXPECT_EQ(result.exit_code, content::kExitCodeUnknownProcessType) << Describe(result);
  // The doubled backslash stands for one in the output: the escape byte must appear as the four
  // characters \x1b, with the rest of the type unchanged.
  EXPECT_TRUE(Contains(result.err, "unknown process type \"a\\x1b[2Jb\"")) << Describe(result);
}

}  // namespace
}  // namespace brindlex
