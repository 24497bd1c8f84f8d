// Black-box tests of utility processes: the built `brindlex` runs the small applications under
// apps/utility, whose main scripts start utility scripts and print what they heard of them.
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_UTILITY_APPS_DIR;

class UtilityProcessTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app) {
    return RunInHome(kExecutable, {"brindlex", base::FilePath(kAppsDir).Append(app).value()});
  }
};

// Messages both ways (one sent before the child runs, an image, a value that cannot be cloned on
// either side), a port the child answers through, the child's arguments, environment and working
// folder read from its standard output as a stream, and the script's own exit code.
TEST_F(UtilityProcessTest, ScriptTalksWithTheMainProcessAndExitsWithItsCode) {
  const ProcessResult result = Run("exchange");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "pid before spawn: undefined\n"
            "uncloneable: The value could not be cloned\n"
            "spawn with pid true\n"
            "echo: [1,\"two\"]\n"
            "image back: 2x3\n"
            "child says: {\"threw\":\"The value could not be cloned\"}\n"
            "port heard: through the port\n"
            "exit 3\n"
            "child printed: argv [\"first\",\"second\"], program true | type utility, word ribbon, "
            "cwd exchange\n"
            "pid after exit kept: true; kill after exit: false\n");
}

// A busy child killed through its process handle, one that crashes, one whose script throws, and
// one still running when the application quits: one exit event each, with the code of its end;
// the application hears of the killed and the crashed ones after their objects.
TEST_F(UtilityProcessTest, EveryEndGivesOneExitWithItsCode) {
  const ProcessResult result = Run("ends");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "killed: kill before spawn: false, kill: true, exit 9, gone Utility killed 9\n"
            "crashed: exit 6, gone Utility crashed 6\n"
            "thrown: exit 1\n"
            "lingering: exit 0\n");
}

// A page and a utility script talk directly over a channel whose ports the main process hands
// out.
TEST_F(UtilityProcessTest, UtilityAndPageTalkOverAPortFromTheMainProcess) {
  const ProcessResult result = Run("page_port");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "page heard: \"utility got hello from the page\"\n");
}

// Refused options throw where they are given; a script that does not exist gives an error and
// an exit, and the main process goes on.
TEST_F(UtilityProcessTest, BadOptionsThrowAndAMissingScriptEndsWithAnError) {
  const ProcessResult result = Run("missing_script");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "no object: TypeError: Options must be an object.\n"
            "args: TypeError: Invalid value for args\n"
            "env: TypeError: Invalid value for env\n"
            "execArgv: TypeError: Invalid value for execArgv\n"
            "error: The utility process's script could not be found\n"
            "exit 66\n"
            "next exit 5\n");
}

TEST_F(UtilityProcessTest, EndedChildrenLeaveNoDescriptorBehind) {
  const ProcessResult result = Run("descriptors");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "descriptors left behind: 0\n");
}

// The command-line, environment and network utility modules answer in the main process and in a
// utility process; a variable the main process sets reaches a child it starts later.
TEST_F(UtilityProcessTest, ProcessModulesAnswerInTheMainAndTheUtilityProcess) {
  const ProcessResult result = Run("process_modules");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "main switches: true false \"2\" \"\" \"\" \"\" true\n"
            "main after remove: false true\n"
            "main refused: TypeError: A switch name may not be empty or hold '=' | TypeError: "
            "Argument 1 has the wrong type: expected a string, got a number\n"
            "main environment: true lantern true null TypeError: Argument 2 has the wrong type: "
            "expected a string, got a number false\n"
            "main unset: true null false\n"
            "main net: true true false true false /tmp/a b.txt | Error: The URL does not name a "
            "local file | Error: The URL does not name a local file\n"
            "child switches: true utility deep\n"
            "child environment: lantern false\n"
            "child net: true /srv/x\n"
            "child parent channel: function\n"
            "child exit 4\n");
}

}  // namespace
}  // namespace brindlex
