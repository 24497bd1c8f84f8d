// Black-box tests of what hostile pages, servers and local programs do to the state of the main
// process and its renderers: the built `brindlex` runs the applications under apps/hostile, which
// play the hostile side themselves (a loopback server, a raw socket) and print what they saw.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/string_split.h"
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

// Cookies are kept within their limits, least recently used going first; prefixed names keep
// their promise; a negative Max-Age of any length expires; a frame's document carries its own.
TEST_F(HostileStateTest, HostileServersCannotOverfillOrBendThePagesCookies) {
  const ProcessResult result = Run("cookies");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  // 200 at once: past 180 the 31 oldest go (150 are left), then 19 more come. 17 sites of 180
  // after those 169: past 3000 the 301 least recently used go, the first site's before the next.
  EXPECT_EQ(result.out,
            "one site set 200 at once: 169 come back, the newest true, the oldest false\n"
            "seventeen sites set 180 each: 2928 come back, per site 48 180 180 180 180 180 180 180 "
            "180 180 180 180 180 180 180 180 180\n"
            "prefixed names over http: plain\n"
            "after an overflowing negative Max-Age: gone expired\n"
            "a frame's document carried: true\n");
}

// A link in the cookie database's place is never followed: nothing is made where it points, and
// a file it points at keeps its bytes and its mode. The run still works, its cookies in memory.
TEST_F(HostileStateTest, TheCookieDatabaseNeverFollowsALink) {
  const base::FilePath file = CookieFile();
  ASSERT_TRUE(base::CreateDirectory(file.DirName()));
  const base::FilePath nowhere = base::FilePath(home()).Append("nowhere");
  ASSERT_EQ(symlink(nowhere.value().c_str(), file.value().c_str()), 0);
  ProcessResult result = Run("cookies", {"persist"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "persist carried: kept=1\n");
  EXPECT_FALSE(base::PathExists(nowhere));

  const base::FilePath elsewhere = base::FilePath(home()).Append("elsewhere");
  ASSERT_TRUE(base::WriteFile(elsewhere, "the user's own file"));
  ASSERT_TRUE(base::SetPosixFilePermissions(elsewhere, 0644));
  ASSERT_EQ(unlink(file.value().c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.value().c_str(), file.value().c_str()), 0);
  result = Run("cookies", {"persist"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "persist carried: kept=1\n");
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(elsewhere, &bytes));
  EXPECT_EQ(bytes, "the user's own file");
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(elsewhere, &mode));
  EXPECT_EQ(mode & 0777, 0644);
}

// Certificates of a trusted authority that are expired or for another host fail with their own
// errors (and are asked about as such), not as an authority nobody vouches for.
TEST_F(HostileStateTest, ExpiredAndWrongHostCertificatesFailWithTheirOwnErrors) {
  const base::FilePath app = base::FilePath(kAppsDir).Append("certificates");
  blackbox::ProcessOptions options;
  options.environment = {{"HOME", home()},
                         {"XDG_CONFIG_HOME", home() + "/config"},
                         {"XDG_CACHE_HOME", home() + "/cache"},
                         {"SSL_CERT_FILE", app.Append("authority.pem").value()},
                         {"SSL_CERT_DIR", home()}};
  options.working_directory = home();
  const ProcessResult result =
      blackbox::RunProcess(kExecutable, {"brindlex", app.value()}, options);
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "good.pem\n"
            "  loaded\n"
            "expired.pem\n"
            "  asked: net::ERR_CERT_DATE_INVALID\n"
            "  failed: ERR_CERT_DATE_INVALID\n"
            "other-host.pem\n"
            "  asked: net::ERR_CERT_COMMON_NAME_INVALID\n"
            "  failed: ERR_CERT_COMMON_NAME_INVALID\n");
}

// With no handler set, the application's own page (a file) is granted a permission's state on its
// own and a remote page is denied it; an own page the remote page frames is never let in, or, were
// it let in, would be denied as its embedder is (the arbiter's unit tests show that rule).
TEST_F(HostileStateTest, AnOwnPageFramedByARemoteOneNeverAnswersGranted) {
  const ProcessResult result = Run("permissions-frame");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_TRUE(result.out.starts_with("alone: granted\n")) << result.out;
  EXPECT_TRUE(blackbox::Contains(result.out, "remote: denied\n")) << result.out;
  EXPECT_FALSE(blackbox::Contains(result.out, "framed: granted")) << result.out;
}

// A page that fills its renderer's script heap ends that renderer as out of memory, not crashed;
// the main process goes on.
TEST_F(HostileStateTest, ARendererOutOfMemoryIsReportedSo) {
  const ProcessResult result =
      Run("renderer-out-of-memory", {"--js-flags=--max-old-space-size=64"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "renderer gone: oom\n");
}

// A contents object nothing holds, whose page lives on: collections leave both alone; destroyed,
// its events fire, and then it goes.
TEST_F(HostileStateTest, ALivePageKeepsItsContentsObject) {
  const ProcessResult result = Run("unreferenced-contents", {"--js-flags=--expose-gc"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "the page loaded\n"
            "after collections: the page still loads true, contents objects 1\n"
            "will-destroy\n"
            "destroyed\n"
            "after destroy: the page loads false, contents objects 0\n");
}

// destroy() again from an object's own teardown events, twice in a row and after the application
// shut down, for every class with a destroy member: the object goes once, its events are heard
// once, and the run ends normally.
TEST_F(HostileStateTest, DestroyingAgainDoesNothing) {
  const ProcessResult result = Run("reentrant-destroy");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "contents from each teardown event: heard will-destroy, destroyed, destroyed true\n"
            "contents twice in a row: heard will-destroy, destroyed, destroyed true\n"
            "window from each teardown event: heard closed, destroyed true\n"
            "window twice in a row: heard closed, destroyed true\n"
            "contents after quit: destroyed true\n"
            "window after quit: destroyed true\n");
}

// Throwing setters on Object.prototype for every key the modules set (the keys a plain run saw),
// and on Array.prototype for the first indices, end nothing: every getter that builds an object or
// an array answers as in a plain run or throws the setter's error, and a setter for a key of a
// module's exports makes loading the modules throw it.
TEST_F(HostileStateTest, ThrowingPrototypeSettersEndNothing) {
  const std::string built_keys = base::FilePath(home()).Append("built.txt").value();
  const std::string export_keys = base::FilePath(home()).Append("exports.txt").value();
  const ProcessResult plain = Run(
      "prototype-setters", {"--write-keys=" + built_keys, "--write-export-keys=" + export_keys});
  ASSERT_EQ(plain.exit_code, 0) << Describe(plain);
  ASSERT_NE(plain.out.find("app.getAppMetrics(): [{"), std::string::npos) << plain.out;
  std::string built;
  std::string exported;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(built_keys), &built));
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(export_keys), &exported));
  for (const char* key : {"cpu", "pid", "x", "width"})
    EXPECT_NE(built.find(std::string("\n") + key + "\n"), std::string::npos) << key;
  for (const char* key : {"app", "BaseWindow", "WebContents", "getCategories"})
    EXPECT_NE(exported.find(std::string(key) + "\n"), std::string::npos) << key;

  const ProcessResult hostile = Run("prototype-setters", {"--keys=" + built_keys});
  ASSERT_EQ(hostile.exit_code, 0) << Describe(hostile);
  const std::vector<std::string> plain_lines =
      base::SplitString(plain.out, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  const std::vector<std::string> hostile_lines =
      base::SplitString(hostile.out, "\n", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  ASSERT_EQ(hostile_lines.size(), plain_lines.size()) << hostile.out;
  for (size_t i = 0; i + 1 < plain_lines.size(); ++i) {
    const std::string name = plain_lines[i].substr(0, plain_lines[i].find(": "));
    if (hostile_lines[i] != plain_lines[i]) {
      EXPECT_EQ(hostile_lines[i], name + ": threw Error");
    }
  }

  const ProcessResult loading = Run("prototype-setters", {"--keys=" + export_keys});
  ASSERT_EQ(loading.exit_code, 0) << Describe(loading);
  EXPECT_TRUE(loading.out.starts_with("loading threw Error: the setter of ")) << loading.out;
}

}  // namespace
}  // namespace brindlex
