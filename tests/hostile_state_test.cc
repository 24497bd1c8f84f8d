// Black-box tests of what hostile pages, servers and local programs do to the state of the main
// process and its renderers: the built `brindlex` runs the applications under apps/hostile, which
// play the hostile side themselves (a loopback server, a raw socket) and print what they saw.
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_HOSTILE_APPS_DIR;

class HostileStateTest : public blackbox::AppTest {
 protected:
  ProcessResult Run(std::string_view app, std::vector<std::string> arguments = {}) {
    std::vector<std::string> argv = {"brindlex", base::FilePath(kAppsDir).Append(app).value()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunInHome(kExecutable, argv);
  }
  base::FilePath CookieFile() const {
    return base::FilePath(home())
        .Append("config")
        .Append("brindlex")
        .Append("Network")
        .Append("Cookies");
  }
};

// A child that reports a sanitizer fault, in its standard error or by the sanitizers' exit code,
// fails the test that ran it, whatever the test expected of it.
TEST(SanitizerFaultTest, AChildsReportFailsTheTest) {
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      {"an address fault", "echo '==7==ERROR: AddressSanitizer: heap-use-after-free' >&2"},
      {"undefined behaviour", "echo 'a.cc:3:5: runtime error: signed integer overflow' >&2"},
      {"the sanitizers' exit code", "exit 86"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_NONFATAL_FAILURE(blackbox::RunProcess("/bin/sh", {"sh", "-c", test.script}),
                            "sanitizer");
  }
  const ProcessResult quiet =
      blackbox::RunProcess("/bin/sh", {"sh", "-c", "echo 'an ERROR of its own' >&2; exit 3"});
  EXPECT_EQ(quiet.exit_code, 3);
  EXPECT_EQ(blackbox::FindSanitizerReport("before\n==1==ERROR: LeakSanitizer: detected\nafter"),
            "==1==ERROR: LeakSanitizer: detected\nafter");
}

// Renderers end while their pages wait for an invoke: one when its contents object is destroyed,
// one when the application quits. Neither faults on its way out (the ASan build shows any).
TEST_F(HostileStateTest, RenderersEndCleanlyWithAnInvokePending) {
  const ProcessResult result = Run("renderer-teardown");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "first invoked: never answered\n"
            "first said: waiting\n"
            "first destroyed\n"
            "second invoked: never answered\n"
            "second said: waiting\n");
}

// A working folder with a NUL in it is refused whole: the holder never hears the folder before it.
TEST_F(HostileStateTest, ASingleInstanceMessageWithANulInItsFolderIsRefused) {
  const ProcessResult result = Run("single-instance-nul");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "took the lock: true\n"
            "a folder with a NUL: closed without an answer\n"
            "a plain folder: answered A\n"
            "folders heard: \"/home/user\"\n");
}

}  // namespace
}  // namespace brindlex
