#include "src/app/process_entry.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/logging.h"
#include "engine/content/content_switches.h"
#include "engine/content/result_codes.h"
#include "gtest/gtest.h"
#include "src/common/process_switches.h"
#include "src/startup/command_line_arguments.h"
#include "src/startup/role_not_built.h"
#include "src/startup/route_stdio.h"

namespace brindlex {
namespace {

TEST(CheckUrlArgumentBlockTest, RunsUnderTheCLocale) {
  // The classification below is the "C" locale's; nothing in the process may have changed it.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST(CheckUrlArgumentBlockTest, Table) {
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    bool passes;
  } cases[] = {
      {"program alone", {"brindlex"}, true},
      {"program and a URL", {"brindlex", "https://example.com/"}, true},
      {"URL followed by a switch", {"brindlex", "https://example.com/", "--flag"}, false},
      {"URL followed by a plain argument", {"brindlex", "brindlex:open", "file.txt"}, false},
      {"URL followed by a second URL", {"brindlex", "ab:x", "cd:y"}, false},
      {"URL, separator, then anything",
       {"brindlex", "https://example.com/", "--", "--flag", "ab:x", "more"},
       true},
      {"separator before a URL ends the check", {"brindlex", "--", "ab:x", "--flag"}, true},
      {"separator first of all", {"--", "ab:x", "y"}, true},
      {"drive letter path", {"brindlex", "C:\\x", "--flag"}, true},
      {"drive letter with a second colon", {"brindlex", "C::x", "--flag"}, true},
      {"drive letter alone", {"brindlex", "C:", "y"}, true},
      {"two letters and a colon at the end", {"brindlex", "ab:", "y"}, false},
      {"xy:z followed by an argument", {"brindlex", "xy:z", "y"}, false},
      {"xy:z as the last argument", {"brindlex", "xy:z"}, true},
      {"anything but white space before the colon", {"brindlex", "a1+.-_/\\?:z", "y"}, false},
      {"space before the colon", {"brindlex", "ab c:z", "y"}, true},
      {"tab before the colon", {"brindlex", "ab\tc:z", "y"}, true},
      {"white space after the colon", {"brindlex", "ab: z", "y"}, false},
      {"first character a digit", {"brindlex", "1ab:z", "y"}, true},
      {"first character a colon", {"brindlex", ":ab", "y"}, true},
      {"no colon at all", {"brindlex", "abc", "y"}, true},
      {"empty argument", {"brindlex", "", "y"}, true},
      {"a longer dash run is no separator", {"brindlex", "ab:x", "---"}, false},
      {"separator with a space is no separator", {"brindlex", "ab:x", "-- "}, false},
      {"program path that looks like a URL", {"app:x", "y"}, false},
      {"program path that looks like a URL, alone", {"app:x"}, true},
      {"program path that looks like a URL, then the separator", {"app:x", "--", "y"}, true},
      // Non-ASCII letters are not letters of the "C" locale, and neither is a non-ASCII space a
      // space there; between the first letter and the colon anything but white space is allowed.
      {"non-ASCII first letter", {"brindlex", "\u00e9a:z", "y"}, true},
      {"non-ASCII letter after the first", {"brindlex", "a\u00e9:z", "y"}, false},
      {"non-ASCII space before the colon", {"brindlex", "a\u3000b:z", "y"}, false},
      {"ill-formed UTF-8 first", {"brindlex", "\377ab:z", "y"}, true},
      {"ill-formed UTF-8 after the first", {"brindlex", "a\xff\xc3:z", "y"}, false},
      {"truncated sequence at the end", {"brindlex", "ab\xe3\x80", "y"}, true},
      {"null entry reads as empty", {"brindlex", nullptr, "y"}, true},
      {"null entry after a URL", {"brindlex", "ab:x", nullptr}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckUrlArgumentBlock(static_cast<int>(c.argv.size()), c.argv.data()), c.passes);
  }
}

TEST(CheckUrlArgumentBlockTest, NothingToExaminePasses) {
  const char* const argv[] = {"ab:x", "y"};
  EXPECT_TRUE(CheckUrlArgumentBlock(0, argv));
  EXPECT_TRUE(CheckUrlArgumentBlock(-1, argv));
  EXPECT_TRUE(CheckUrlArgumentBlock(2, nullptr));
  // The count bounds the walk: the second entry is never read.
  EXPECT_TRUE(CheckUrlArgumentBlock(1, argv));
}

// ProcessEntry() in this process: each test starts with no process-wide command line, an empty
// argument store and none of the entry variables, and leaves logging as it found it.
class ProcessEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    base::CommandLine::Reset();
    StoreCommandLineArguments(0, nullptr);
  }
  void TearDown() override {
    base::CommandLine::Reset();
    base::logging::InitLogging(base::logging::LoggingSettings());
  }

 public:
  // Public: the script runtime's child reaches it through a pointer.
  int Enter(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    return ProcessEntry(static_cast<int>(arguments.size()), argv.data());
  }

 protected:
  base::ScopedEnvironmentVariableOverride run_as_node_{env_vars::kRunAsNode, std::nullopt};
  base::ScopedEnvironmentVariableOverride no_attach_console_{env_vars::kNoAttachConsole,
                                                             std::nullopt};
};

TEST_F(ProcessEntryTest, ContentRoleStoresTheArguments) {
  // Without a channel the utility process refuses to start.
  EXPECT_EQ(Enter({"brindlex", "--type=utility", "f\xc3\xbc.txt"}),
            content::kExitCodeUtilityCannotStart);
  EXPECT_EQ(GetCommandLineArguments(),
            (std::vector<std::string>{"brindlex", "--type=utility", "f\xc3\xbc.txt"}));
  EXPECT_TRUE(WasStdioRoutedToConsole());
}

TEST_F(ProcessEntryTest, RefusedCommandLineStoresNothingAndStartsNothing) {
  EXPECT_EQ(Enter({"brindlex", "xy:z", "--flag"}), kExitCodeBadCommandLine);
  EXPECT_TRUE(GetCommandLineArguments().empty());
}

TEST_F(ProcessEntryTest, OtherRoadsLeaveTheStoreEmpty) {
  // Without the listening socket its main process gives it, the crash handler ends with 1.
  EXPECT_EQ(Enter({"brindlex", "--type=crash-handler"}), 1);
  EXPECT_TRUE(GetCommandLineArguments().empty());
}

// The script runtime sets up the script engine, which a process does once: it runs in a child,
// which ends with 0 when the role behaved.
void EnterScriptRuntimeAndExit(ProcessEntryTest* test) {
  base::ScopedEnvironmentVariableOverride run_as_node(env_vars::kRunAsNode, "");
  const int exit_code = test->Enter({"brindlex", "-e", "process.exitCode = 7", "xy:z", "more"});
  // NodeMain set the command line up from its own arguments; the store stays empty.
  const std::vector<std::string> expected_args = {"process.exitCode = 7", "xy:z", "more"};
  const bool as_expected = exit_code == 7 && GetCommandLineArguments().empty() &&
                           base::CommandLine::ForCurrentProcess()->GetArgs() == expected_args;
  std::fflush(stdout);
  _exit(as_expected ? 0 : 1);
}

TEST_F(ProcessEntryTest, ScriptRuntimeRoleRunsNodeMain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EnterScriptRuntimeAndExit(this), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brindlex
