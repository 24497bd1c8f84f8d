// Black-box tests of DevTools: the built `brindlex` runs the small applications under
// apps/devtools, which drive pages through the DevTools protocol (a contents object's debugger,
// the debugging endpoint) and print what they saw.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_DEVTOOLS_APPS_DIR;

class DevToolsTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app, std::vector<std::string> switches = {}) {
    std::vector<std::string> argv = {"brindlex"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back(base::FilePath(kAppsDir).Append(app).value());
    return RunInHome(kExecutable, argv);
  }
};

// The debugger evaluates in the page, pauses at a debugger statement and at a breakpoint set by
// URL, reads the paused frame's locals and resumes; DOM answers from the page's document; a
// debugger used wrongly says why; a detach rejects the command that waits, then emits detach;
// ids go on after attaching again, and the page going detaches.
TEST_F(DevToolsTest, DebuggerDrivesThePage) {
  const ProcessResult result = Run("debugger");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "same object: true attached: false\n"
            "attached: true\n"
            "evaluate: number 42\n"
            "page state: inspected Hello\n"
            "exception: ReferenceError\n"
            "debugger enabled: string\n"
            "after the debugger statement: 5\n"
            "breakpoint set: 1\n"
            "after the breakpoint: 40\n"
            "paused: other in add line 2: 5 (hit 0) session \"\"\n"
            "paused: other in scale line 7: 40 (hit 1) session \"\"\n"
            "document: #document html 2\n"
            "outer html: <p id=\"greeting\" class=\"hello\">Hello</p>\n"
            "unknown method: rejected: 'Nope.nothing' wasn't found\n"
            "not a string: rejected: Invalid method\n"
            "empty session: rejected: Empty session id is not allowed\n"
            "unknown session: rejected: Session with given id not found.\n"
            "bad params: rejected: Invalid parameters\n"
            "numeric session id ignored: x\n"
            "attach twice: TypeError Debugger is already attached to the target\n"
            "unknown version: TypeError Requested protocol version is not supported\n"
            "detach: target closed | waiting rejected: Debugger detached before it answered\n"
            "after detach: false rejected: No target available\n"
            "attached again: 2\n"
            "page gone: target closed false\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
