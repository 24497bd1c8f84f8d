// Black-box tests of the application object: the built `brindlex` runs the small applications
// under apps/application, which print what the object told them.
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/single_instance_lock.h"
#include "engine/v8/argument_errors.h"
#include "gtest/gtest.h"
#include "src/api/application_names.h"
#include "src/bindings/structured_clone.h"
#include "src/startup/application_packaging.h"
#include "tests/process_runner.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::ProcessOptions;
using blackbox::ProcessResult;
using blackbox::RunProcess;

// Both paths are macros the build has to define. The tests rely on the executable's file name
// being `brindlex`: the shell test expects it as the handler name. They also need the path to be
// absolute, as the paths test compares it with the reported `exe`.
constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_APPLICATION_APPS_DIR;

// Runs the applications in a temporary home made for the test, so that locks, login items and
// paths written by one test do not show up in another. The locale is fixed as well, because some
// expected answers depend on it.
class ApplicationTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no application starts without its
  // own home.
  void SetUp() override { ASSERT_TRUE(home_.CreateUniqueTempDir()); }

  std::string Home() const { return home_.GetPath().value(); }

  // Runs one application to its end and returns its exit code and output: Run("lifecycle",
  // {"exit"}) starts `brindlex <apps folder>/lifecycle exit`. The first argument stays "brindlex"
  // even when `executable` is a renamed copy, so the copy's name reaches the process through its
  // path alone.
  ProcessResult Run(std::string_view app,
                    const std::vector<std::string>& arguments = {},
                    std::map<std::string, std::optional<std::string>> environment = {},
                    const std::string& executable = kExecutable) {
    std::vector<std::string> argv = {"brindlex", base::FilePath(kAppsDir).Append(app).value()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProcessOptions options;
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed; otherwise the
    // developer's own locale would win, and the expected "fr-CA" and "CA" would fail on other
    // machines.
    options.environment = {{"HOME", Home()},
                           {"XDG_CONFIG_HOME", Home() + "/config"},
                           {"XDG_CACHE_HOME", Home() + "/cache"},
                           {"XDG_DATA_HOME", Home() + "/data"},
                           {"LANG", "fr_CA.UTF-8"},
                           {"LC_ALL", std::nullopt},
                           {"LC_MESSAGES", std::nullopt}};
    // Applied last, so a test's own values win over those above, and nullopt takes a variable
    // away.
    for (auto& [name, value] : environment)
      options.environment[name] = value;
    options.working_directory = Home();
    return RunProcess(executable, argv, options);
  }

  base::ScopedTempDir home_;
};

// "name: value" lines by name.
std::map<std::string, std::string> Lines(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream stream(out);
  std::string line;
  while (std::getline(stream, line)) {
    // The first ": " splits the line, so "a relative path: Error: x" gives the name "a relative
    // path" and the value "Error: x". Lines without the separator are skipped, and a repeated name
    // keeps its last value.
    const size_t colon = line.find(": ");
    if (colon != std::string::npos)
      lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

// Compares the whole output, so a missing, extra or misplaced event fails. A prevented quit has to
// be asked for again and starts over from the first step: after will-quit is prevented,
// before-quit is expected a second time.
TEST_F(ApplicationTest, LifecycleEventsComeInOrderAndListenersMayPreventQuitting) {
  const struct {
    const char* scenario;
    // For the exit scenario the same number is expected twice: as the process's exit code, 7, and
    // in the last line printed, "quit 7".
    int exit_code;
    const char* out;
  } cases[] = {
      {"quit", 0, "will-finish-launching\nready {}\nready: true\nbefore-quit\nwill-quit\nquit 0\n"},
      {"prevent-before-quit", 0,
       "will-finish-launching\nready {}\nready: true\nbefore-quit\nbefore-quit prevented\n"
       "before-quit\nwill-quit\nquit 0\n"},
      {"prevent-will-quit", 0,
       "will-finish-launching\nready {}\nready: true\nbefore-quit\nwill-quit\n"
       "will-quit prevented\nbefore-quit\nwill-quit\nquit 0\n"},
      // exit skips the preventable steps; the quit event carries the code.
      {"exit", 7, "will-finish-launching\nready {}\nready: true\nquit 7\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    const ProcessResult result = Run("lifecycle", {c.scenario});
    // Not fatal, so the remaining scenarios still run after a mismatch.
    EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
    EXPECT_EQ(result.out, c.out) << Describe(result);
  }
}

// One run makes the whole series of calls and prints a labelled answer for each entry of the
// table. The state a call was made in is part of its label, as in "accessibility before ready" and
// "accessibility after ready", whose answers differ.
TEST_F(ApplicationTest, MethodsCheckTheirReceiverAndArguments) {
  const ProcessResult result = Run("invocation");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  // Built from the runtime's own constants, so rewording such a message needs no change here.
  // Messages written out as literals, like the next one, pin their exact wording.
  const std::string wrong_receiver =
      "TypeError: " + std::string(v8_helpers::kWrongReceiverTypeErrorPrefix) + kApplicationTypeName;
  const std::string missing = "TypeError: Not enough arguments were given";
  // Keyed by label: the order in which the application prints its answers is not checked, and a
  // label entered twice would keep just one of its values, so new entries need labels of their
  // own.
  const std::map<std::string, std::string> expected = {
      {"an object method on another receiver", wrong_receiver},
      {"a controller method on another receiver", "false"},
      {"construction", "TypeError: app.getAppPath is not a constructor"},
      {"no argument", missing},
      {"a number for a text",
       "TypeError: Argument 1 has the wrong type: expected a string, got a number"},
      {"one argument of two", missing},
      {"the empty operation without a text", missing},
      {"the empty operation", "undefined"},
      {"the application path of null", "\"\""},
      {"the application path of \"\"", "\"\""},
      {"the application path of undefined",
       "TypeError: Argument 1 has the wrong type: expected a path string, or null, got undefined"},
      {"the application path unchanged", "\"/a/../b//c\""},
      {"the log folder of a number", "undefined"},
      {"the log folder of a relative path", "Error: " + std::string(kPathNotAbsoluteError)},
      {"a relative path", "Error: " + std::string(kPathNotAbsoluteError)},
      {"an unknown name", "Error: " + std::string(kSetPathError)},
      {"an uncloneable lock value", "Error: " + std::string(kValueCannotBeClonedError)},
      {"the lock after that", "false"},
      {"the system locale before ready", "Error: " + std::string(kSystemLocaleBeforeReadyError)},
      {"accessibility before ready", "Error: " + std::string(kAccessibilityBeforeReadyError)},
      {"the sandbox before ready", "undefined"},
      {"the preferred languages", "true"},
      {"an application user model id", "undefined"},
      {"the badge", "[false,5,false,0]"},
      {"login-item settings",
       "[\"openAtLogin\",\"openAsHidden\",\"restoreState\",\"wasOpenedAtLogin\","
       "\"wasOpenedAsHidden\",\"launchItems\",\"executableWillLaunchAtLogin\"]"},
      {"login-item settings without settings", missing},
      {"user tasks, one of them bad",
       "TypeError: Argument 1 has the wrong type: expected an array of tasks, got an array"},
      {"user tasks with an icon path and no index",
       "TypeError: Argument 1 has the wrong type: expected an array of tasks, got an array"},
      {"user tasks", "true"},
      {"the jump-list settings", "{\"minItems\":10,\"removedItems\":[]}"},
      {"a jump list of a number", "Error: " + std::string(kJumpListArgumentError)},
      {"no jump list", "\"ok\""},
      {"the emoji panel", "true"},
      {"about-panel options of a number",
       "TypeError: Argument 1 has the wrong type: expected an object, got a number"},
      {"a protocol client", "[false,true]"},
      {"translated", "false"},
      {"the host resolver before ready", "Error: " + std::string(kHostResolverBeforeReadyError)},
      {"a proxy before ready", std::string(kSetProxyBeforeReadyError)},
      {"a secure-DNS mode of a number", "TypeError: " + std::string(kSecureDnsModeError)},
      {"a proxy of a number",
       "TypeError: Argument 1 has the wrong type: expected an object, got a number"},
      {"a proxy of an unknown mode", std::string(kProxyModeError)},
      {"unreadable proxy rules", std::string(kSetProxyErrorPrefix) + "Invalid proxy rule: p:0"},
      {"a proxy of rules", "undefined"},
      {"the proxies", "[\"PROXY secure:8443\",\"PROXY plain:3128\",\"DIRECT\"]"},
      {"the proxy of no URL", std::string(kResolveProxyUrlError)},
      {"a direct proxy", "undefined"},
      {"the proxy", "\"DIRECT\""},
      // The relauncher starts the harmless program once this process has ended.
      {"a relaunch", "true"},
      {"a user agent fallback", "[\"Agent/1\",true]"},
      {"the sandbox after ready", "Error: " + std::string(kSandboxAfterReadyError)},
      {"accessibility after ready", "undefined"},
      {"accessibility-support-changed true", ""},
      {"accessibility read", "true"},
      {"the system locale after ready", "\"fr-CA\""},
      {"the country", "\"CA\""},
      {"the metrics", "[\"Browser\",true,\"number\",true,\"boolean\"]"},
  };
  const std::map<std::string, std::string> lines = Lines(result.out);
  for (const auto& [label, value] : expected) {
    // An empty value marks a label printed on a line of its own, as "accessibility-support-changed
    // true" is. Lines drops such a line for want of a separator, so it is looked for in the raw
    // output. An answer that is an empty text is written "\"\"" and does not come here.
    if (value.empty()) {
      EXPECT_TRUE(Contains(result.out, label + "\n")) << label << "\n" << Describe(result);
      continue;
    }
    auto it = lines.find(label);
    // A missing label ends the test, since the iterator could not be read; a wrong value is
    // recorded and the loop goes on.
    ASSERT_NE(it, lines.end()) << label << "\n" << Describe(result);
    EXPECT_EQ(it->second, value) << label;
  }
}

// Registers, reads back and removes protocol handlers, login items and recent documents within one
// run. Starting in a new home matters: "registered before" is expected to be false, and the
// answers after removal return to that empty state.
TEST_F(ApplicationTest, ShellEntriesWriteWhatTheyReadBack) {
  // Takes the place of the machine's data folders, so that programs and icons installed there do
  // not change the answers.
  const std::string share = base::FilePath(kAppsDir).Append("icons").Append("share").value();
  const ProcessResult result = Run("shell", {}, {{"XDG_DATA_DIRS", share}});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::map<std::string, std::string> expected = {
      {"registered before", "false"},
      {"registered", "true"},
      {"registered after", "true"},
      {"registered with other arguments", "false"},
      // The executable's file name.
      {"handler name", "\"brindlex\""},
      {"removed", "true"},
      {"registered after removal", "false"},
      {"handler name after removal", "\"\""},
      {"a scheme that climbs", "false"},
      {"info rejected", "\"" + std::string(kNoProtocolProgramError) + "\""},
      {"handled info", "[\"viewer\",true,{\"width\":48,\"height\":48}]"},
      {"at login", "[true,false]"},
      {"launch items", "[[true,[\"--hidden\",\"two words\"],\"user\",false]]"},
      {"enabled", "true"},
      {"after removal", "[false,0]"},
      {"recent shortcut", "true"},
      {"recent after clearing", "false"},
      {"user tasks", "true"},
      {"no user tasks", "true"},
      {"jump list", "\"ok\""},
      {"a separator outside the tasks", "\"invalidSeparatorError\""},
      {"a file of no registered type", "\"fileTypeRegistrationError\""},
      {"jump-list settings", "{\"minItems\":10,\"removedItems\":[]}"},
      {"jump list removed", "\"ok\""},
      {"emoji panel", "[true,null]"},
  };
  const std::map<std::string, std::string> lines = Lines(result.out);
  for (const auto& [label, value] : expected) {
    auto it = lines.find(label);
    ASSERT_NE(it, lines.end()) << label << "\n" << Describe(result);
    EXPECT_EQ(it->second, value) << label;
  }
}

// Compares the full output of two runs, one with hardware acceleration and one without. Both start
// with the refusals of calls made after ready and end with the refusal of an unknown kind.
TEST_F(ApplicationTest, GpuSwitchesHoldBeforeReadyAndTheInformationComesInTwoKinds) {
  const std::string after_ready =
      "disableHardwareAcceleration: " + std::string(kHardwareAccelerationAfterReadyError) +
      "\ndisableDomainBlockingFor3DAPIs: " + std::string(kDomainBlockingAfterReadyError) + "\n";
  // Kinds are matched by case: "Basic" is refused although "basic" is a kind. With acceleration
  // off this same error is still expected, not the access one, so the kind has to be judged before
  // access to the GPU.
  const std::string bad_kind = "Basic: rejected: " + std::string(kGpuInfoKindError) + "\n";
  const struct {
    const char* mode;
    // A std::string, unlike the literal fields of the other tables, because the texts are joined
    // at run time from the runtime's constants.
    std::string out;
  } cases[] = {
      {"on", after_ready +
                 "webgl: unavailable_software\n"
                 "basic: auxAttributes,overlayInfo false\n"
                 // The complete collection comes back with an update.
                 "gpu-info-update\n"
                 "complete: auxAttributes,overlayInfo true\n" +
                 bad_kind},
      {"off", after_ready + "webgl: disabled_software\n" + "basic: rejected: " +
                  std::string(kGpuAccessDeniedPrefix) + "hardware acceleration is disabled\n" +
                  "complete: rejected: " + std::string(kGpuAccessDeniedPrefix) +
                  "hardware acceleration is disabled\n" + bad_kind},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProcessResult result = Run("gpu", {c.mode});
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, c.out) << Describe(result);
  }
}

// The number on each line is the icon's size: 16 for small, 32 when no size is given and 48 for
// large. "Small" gives 32, so size names are matched by case and an unknown one falls back to the
// default. A folder has an icon as well, while a file type without one is rejected with an error.
TEST_F(ApplicationTest, FileIconsComeFromTheIconThemeBySizeAndType) {
  // The theme comes from the test's own data folder, which keeps the sizes independent of the
  // themes installed on the machine.
  const std::string share = base::FilePath(kAppsDir).Append("icons").Append("share").value();
  const ProcessResult result = Run("icons", {}, {{"XDG_DATA_DIRS", share}});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "page.html undefined: 32\n"
            "page.html {\"size\":\"small\"}: 16\n"
            "page.html {\"size\":\"Small\"}: 32\n"
            "notes.css {\"size\":\"large\"}: 48\n"
            ". undefined: 32\n"
            "archive.zzz {\"size\":\"small\"}: " +
                std::string(kFileIconError) + "\n")
      << Describe(result);
}

// The application prints the home folder as "~", which keeps the expected paths free of the
// temporary folder's name. The names are read first with their default answers and then again
// after the script's overrides.
TEST_F(ApplicationTest, NamedPathsAnswerAndScriptsMayOverrideThemBeforeReady) {
  const ProcessResult result = Run("paths");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  // emplace keeps the first value given for a name, so an override printed later under the same
  // name does not replace the default here; in_order keeps both.
  std::map<std::string, std::string> first;
  std::vector<std::pair<std::string, std::string>> in_order;
  std::istringstream stream(result.out);
  std::string line;
  while (std::getline(stream, line)) {
    const size_t colon = line.find(": ");
    // A failed lookup is printed as a value too, so a line without the separator is unexpected and
    // ends the test.
    ASSERT_NE(colon, std::string::npos) << line;
    in_order.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    first.emplace(line.substr(0, colon), line.substr(colon + 2));
  }
  // Each name once as the table has it, then the overrides.
  ASSERT_EQ(in_order.size(), 24u) << Describe(result);
  // These seven follow from the fixture's XDG folders: userData is appData plus "brindlex", and
  // the logs and crash dumps lie below it. With the eleven names checked by shape, the two errors
  // and the four overrides they make up the 24 lines.
  const std::map<std::string, std::string> expected_paths = {
      {"appData", "~/config"},
      {"cache", "~/cache"},
      {"crashDumps", "~/config/brindlex/Minidump"},
      {"home", "~"},
      {"localAppData", "~/cache"},
      {"logs", "~/config/brindlex/logs"},
      {"userData", "~/config/brindlex"},
  };
  for (const auto& [name, path] : expected_paths)
    EXPECT_EQ(first[name], path) << name;
  // These depend on the machine, so it is enough that they start at the root or the home. A name
  // that was not printed reads as empty and fails, as does an error text, which starts with "F".
  for (const char* name : {"desktop", "documents", "downloads", "exe", "module", "music",
                           "pictures", "recent", "sessionData", "temp", "videos"}) {
    EXPECT_TRUE(!first[name].empty() && (first[name][0] == '/' || first[name][0] == '~'))
        << name << ": " << first[name];
  }
  // The executable lies outside the temporary home, so its path is expected in full, without "~".
  EXPECT_EQ(first["exe"], kExecutable);
  // No path on this platform, and no such name: the same error.
  EXPECT_EQ(first["appSupport"], "Failed to get 'appSupport' path");
  EXPECT_EQ(first["unknownName"], "Failed to get 'unknownName' path");
  // Overrides: the user-data folder, the log folder derived from it, then one of its own.
  EXPECT_EQ(in_order[20].second, "~/moved-user-data");
  // The log folder was not set yet at this point: it moves along with userData until the script
  // gives it a path of its own.
  EXPECT_EQ(in_order[21].second, "~/moved-user-data/logs");
  EXPECT_EQ(in_order[22].second, "~/my-logs");
  EXPECT_EQ(in_order[23].second, "~/papers");
}

// Runs copies of the executable under other names. "BRINDLEX" still counts as not packaged, so
// case is ignored, while "brindlexa" counts as packaged, so the whole name has to match and not
// just its start. The last case shows that the variable alone turns the answer for the same name.
TEST_F(ApplicationTest, IsPackagedFollowsTheExecutablesNameAndTheVariable) {
  const struct {
    // Null: the built executable itself; else a copy of it under this name.
    const char* copy_name;
    bool variable;
    const char* packaged;
  } cases[] = {
      {nullptr, false, "false"},
      {"BRINDLEX", false, "false"},
      {"brindlexa", false, "true"},
      {"BRINDLEX", true, "true"},
  };
  // Counts the copied cases alone, giving copy-1 to copy-3; the two "BRINDLEX" cases thus get
  // separate files.
  int copies = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copy_name ? c.copy_name : "brindlex");
    std::string executable = kExecutable;
    if (c.copy_name) {
      // A folder per copy: the kernel may still count a copy that just ran as busy.
      const base::FilePath folder = home_.GetPath().Append("copy-" + std::to_string(++copies));
      ASSERT_TRUE(base::CreateDirectory(folder));
      executable = folder.Append(c.copy_name).value();
      ASSERT_TRUE(base::CopyFile(base::FilePath(kExecutable), base::FilePath(executable)));
      // Sets the execute permission, without which the copy could not be started, whatever mode
      // the copying left it with.
      ASSERT_EQ(chmod(executable.c_str(), 0755), 0);
    }
    std::map<std::string, std::optional<std::string>> environment;
    if (c.variable)
      environment[std::string(kTreatAsPackagedVariable)] = "1";
    // The invocation application is used again for its "packaged" line; its other answers are not
    // looked at here.
    const ProcessResult result = Run("invocation", {}, environment, executable);
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    // A missing line reads as an empty text, which equals neither "true" nor "false", so it fails
    // too.
    EXPECT_EQ(Lines(result.out)["packaged"], c.packaged);
  }
}

// The test starts just the first instance; the lines about the second come back in that same
// output. The first also asks for the lock again, releases it and takes it anew before the final
// check on what is left on disk.
TEST_F(ApplicationTest, ASecondInstanceHandsItsArgumentsFolderAndDataToTheFirst) {
  const ProcessResult result = Run("lock", {"first"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::map<std::string, std::string> lines = Lines(result.out);
  // JSON writes a date as its ISO text, so the "data" line looks the same whether a date or a
  // string arrived. The separate "a date arrives as a date" entry tells the two apart.
  const std::map<std::string, std::string> expected = {
      {"first got the lock", "true"},
      {"asked again", "true"},
      {"after release", "false"},
      {"taken anew", "true"},
      {"second got the lock", "false"},
      {"second holds it", "false"},
      {"arguments given to the second", "[\"second\",\"extra argument\"]"},
      {"cwd is where the second ran", "true"},
      {"data",
       "{\"nested\":{\"list\":[1,2,3],\"text\":\"from the second\"},"
       "\"when\":\"1970-01-01T00:00:00.000Z\"}"},
      {"a date arrives as a date", "true"},
  };
  for (const auto& [label, value] : expected) {
    auto it = lines.find(label);
    ASSERT_NE(it, lines.end()) << label << "\n" << Describe(result);
    EXPECT_EQ(it->second, value) << label;
  }
  // Quitting released the lock: the socket is gone, the lock file stays for the next holder.
  const base::FilePath folder =
      home_.GetPath().Append("config/brindlex").Append(content::kSingleInstanceFolderName);
  // This check would also pass if the folder's path were wrong; the next one, which needs a file
  // in the same folder, rules that out.
  EXPECT_FALSE(base::PathExists(folder.Append(content::kSingleInstanceSocketName)));
  EXPECT_TRUE(base::PathExists(folder.Append(content::kSingleInstanceLockFileName)));
}

TEST_F(ApplicationTest, ARelaunchStartsTheNewInstanceWithItsArgumentsOnceThisOneHasEnded) {
  // The new instance outlives the run that started it, so its answers cannot be read from that
  // run's output. It writes them to this file instead, whose path goes to the application as an
  // argument.
  const base::FilePath report = home_.GetPath().Append("report.json");
  const ProcessResult result = Run("relaunch", {report.value()});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "relaunch: true\n") << Describe(result);
  // The new instance runs on its own; it is given a few seconds to start and report.
  std::string text;
  // Tries at most 200 times with 50 ms between, about 10 seconds in all, and stops at the first
  // successful read, so a quick start costs little time.
  for (int attempt = 0; attempt < 200 && !base::ReadFileToString(report, &text); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Covers both a file that was not written in time and one that was read empty.
  ASSERT_FALSE(text.empty()) << "the relaunched instance never reported";
  EXPECT_TRUE(Contains(text, "\"again\"")) << text;
  // The report is JSON, so the quotes within the argument appear escaped. Finding the text as one
  // string shows that quotes and spaces did not split the argument on its way to the new instance.
  EXPECT_TRUE(Contains(text, R"("with \"quotes\" and spaces")")) << text;
  // The new instance's own finding that the first had ended when it ran, which is the order the
  // test's name promises.
  EXPECT_TRUE(Contains(text, R"("firstEnded":true)")) << text;
}

}  // namespace
}  // namespace brindlex
