// Black-box tests of the renderers' isolation: the built `brindlex` runs the applications under
// apps/isolation, whose pages probe their renderer's sandbox with the engine's testing probe.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_ISOLATION_APPS_DIR;
constexpr char kProbeSwitch[] = "--sandbox-probe-for-testing";

class IsolationTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app,
                    const std::vector<std::string>& switches = {},
                    const std::map<std::string, std::optional<std::string>>& environment = {}) {
    std::vector<std::string> argv = {"brindlex", base::FilePath(kAppsDir).Append(app).value()};
    argv.insert(argv.end(), switches.begin(), switches.end());
    return RunInHome(kExecutable, argv, environment);
  }
};

// A sandboxed page's renderer opens no file even with the raw system call, and one that asks for
// a network socket is ended by the filter, reported as killed; its page then loads again in a new
// renderer. A page with Node runs unsandboxed, unless the application sandboxes it all the same;
// the process metrics tell which renderers are sandboxed.
TEST_F(IsolationTest, SandboxedRendererOpensNoFileAndDiesOfAForbiddenCall) {
  const ProcessResult result = Run("sandbox", {kProbeSwitch});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "sandboxed: open EPERM (Tab sandboxed true untrusted)\n"
            "node: open opened (Tab sandboxed false)\n"
            "sandbox forced: open EPERM (Tab sandboxed true untrusted)\n"
            "connect: renderer gone (killed)\n"
            "connect: loaded again, open EPERM (Tab sandboxed true untrusted)\n");
}

// The sandbox-off switch, given to the main process or set by its environment variable, leaves
// every renderer unconfined: the sandboxed pages (still without Node) reach the file and the
// network like any program of the user's.
TEST_F(IsolationTest, SandboxOffSwitchAndVariableLeaveRenderersUnconfined) {
  constexpr char kUnconfined[] =
      "sandboxed: open opened (Tab sandboxed false)\n"
      "node: open opened (Tab sandboxed false)\n"
      "sandbox forced: open opened (Tab sandboxed false)\n"
      "connect: connect opened (Tab sandboxed false)\n";
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    std::map<std::string, std::optional<std::string>> environment;
  };
  const Case cases[] = {
      {"switch", {kProbeSwitch, "--no-sandbox"}, {}},
      {"variable", {kProbeSwitch}, {{"BRINDLEX_NO_SANDBOX", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Run("sandbox", c.switches, c.environment);
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, kUnconfined);
  }
}

// A sandboxed renderer cannot open files, yet it appends to the main process's log file: it opens
// the file before it is confined. Its lines carry its own process id.
TEST_F(IsolationTest, SandboxedRendererAppendsToTheLogFile) {
  const std::string log = home() + "/run.log";
  const ProcessResult result =
      Run("sandbox", {kProbeSwitch, "--enable-logging", "--log-file=" + log, "--v=1"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(log), &text));
  // "[pid:" starts every line; the main process is the one that runs the late initialisation.
  const auto pid_of_line_with = [&](std::string_view words) -> std::set<std::string> {
    std::set<std::string> pids;
    for (size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) {
      const size_t start = text.rfind("\n[", at);
      const size_t begin = start == std::string::npos ? 1 : start + 2;
      pids.insert(text.substr(begin, text.find(':', begin) - begin));
    }
    return pids;
  };
  const std::set<std::string> main_process = pid_of_line_with("hook: DelegateLateInitHook");
  const std::set<std::string> after_sandbox = pid_of_line_with("hook: ShouldInitializeMojoHook");
  ASSERT_EQ(main_process.size(), 1u) << text;
  std::set<std::string> children = after_sandbox;
  children.erase(*main_process.begin());
  EXPECT_FALSE(children.empty()) << text;
}

}  // namespace
}  // namespace brindlex
