// Black-box tests of crash reports: the built `brindlex` runs the applications under apps/crash,
// whose renderer or main process dies of a fault signal; the crash handler process writes the
// report into the crash folder.
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/values.h"
#include "engine/crash/crash_handler.h"
#include "engine/crash/crash_report.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppsDir[] = BRINDLEX_CRASH_APPS_DIR;

class CrashReportTest : public blackbox::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // In the sanitizer build the faults these applications make on purpose must reach the crash
    // handler and end their process by its signal, as in every other build, rather than be taken
    // by the sanitizer's own handler, which would end the process with an exit code instead.
    // The children inherit the variable; other builds ignore it.
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string sanitizer_options = options ? options : "";
    if (!sanitizer_options.empty())
      sanitizer_options += ':';
    sanitizer_options += "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
    setenv("ASAN_OPTIONS", sanitizer_options.c_str(), /*overwrite=*/1);
  }

  ProcessResult Run(std::string_view app, std::vector<std::string> arguments = {}) {
    std::vector<std::string> argv = {"brindlex", base::FilePath(kAppsDir).Append(app).value()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunInHome(kExecutable, argv);
  }
};

// The renderer's report is written before the renderer ends: the main process finds it when it
// hears the renderer is gone, with the renderer's own crash keys, the global extras the main
// script gave, the crashing thread's registers and stack, and the mapped modules.
TEST_F(CrashReportTest, ARendererCrashLeavesAReportWithItsKeys) {
  const ProcessResult result = Run("renderer_crash");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "reports before 0\n"
            "gone crashed\n"
            "reports after 1\n"
            "type renderer signal 11 product Brindlex\n"
            "keys {\"platform\":\"win32\",\"process_type\":\"renderer\"}\n"
            "extras build=nightly prod=Brindlex\n"
            "registers true stack true modules true\n"
            "second page loaded\n");
}

// A utility child registers with the crash handler too: its report is there, with the child's
// own process type, by the time the application hears the child has exited.
TEST_F(CrashReportTest, AUtilityChildCrashLeavesAReportWithItsKeys) {
  const ProcessResult result = Run("utility_crash");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "reports before 0\n"
            "reports after 1\n"
            "type utility signal 11\n"
            "keys {\"platform\":\"win32\",\"process_type\":\"utility\"}\n"
            "extras build=nightly\n");
}

// A crash folder that cannot be made: the report is lost with one log line, and the application
// goes on as before.
TEST_F(CrashReportTest, AFolderThatCannotBeWrittenLosesTheReportOnly) {
  const ProcessResult result = Run("renderer_crash", {"--blocked-folder"});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "reports before 0\n"
            "gone crashed\n"
            "reports after 0\n"
            "second page loaded\n");
  size_t lines = 0;
  for (size_t at = result.err.find(crash_kit::kCrashReportLostText); at != std::string::npos;
       at = result.err.find(crash_kit::kCrashReportLostText, at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u) << Describe(result);
}

// The module's functions and refusals, then the main process's own crash: it ends by its signal,
// and its report carries the main process's keys and the keys the script set.
TEST_F(CrashReportTest, TheModuleConfiguresReportsAndTheMainProcessCrashIsReported) {
  const ProcessResult result = Run("main_crash");
  ASSERT_EQ(result.exit_code, 128 + SIGSEGV) << Describe(result);
  const std::string folder_prefix = "folder ";
  ASSERT_EQ(result.out.rfind(folder_prefix, 0), 0u) << Describe(result);
  const size_t end_of_folder = result.out.find('\n');
  const base::FilePath folder(
      result.out.substr(folder_prefix.size(), end_of_folder - folder_prefix.size()));
  EXPECT_EQ(result.out.substr(end_of_folder + 1),
            "start setCustomCrashKey removeCustomCrashKey listCrashKeys getUploadedReports "
            "setUploadToServer getUploadToServer\n"
            "upload before start false\n"
            "TypeError: Argument 1 has the wrong type: expected a string, got a number\n"
            "TypeError: Argument 6 has the wrong type: expected an object whose values are "
            "strings, got an object\n"
            "TypeError: Not enough arguments were given\n"
            "upload after start true\n"
            "upload changed false\n"
            "keys {\"started\":\"first\",\"where\":\"main\"}\n"
            "uploaded second@2023-11-14T22:15:00.000Z first@2023-11-14T22:13:20.000Z\n");

  std::vector<base::DirectoryEntry> entries;
  ASSERT_TRUE(base::EnumerateDirectory(folder, &entries)) << folder.value();
  std::vector<base::FilePath> reports;
  for (const base::DirectoryEntry& entry : entries) {
    if (entry.path.BaseName().value().rfind("crash-", 0) == 0)
      reports.push_back(entry.path);
  }
  ASSERT_EQ(reports.size(), 1u) << Describe(result);
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(reports[0], &text));
  const std::optional<base::Value> report = base::JSONReader::Read(text);
  ASSERT_TRUE(report && report->is_dict()) << text;
  const base::Value::Dict& dict = report->GetDict();
  EXPECT_EQ(dict.FindInt(crash_kit::kReportSignalKey), SIGSEGV);
  const base::Value::Dict* keys = dict.FindDict(crash_kit::kReportAnnotationsKey);
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys->FindString("process_type"), "browser");
  EXPECT_EQ(*keys->FindString("where"), "main");
  EXPECT_EQ(*keys->FindString("started"), "first");
  EXPECT_FALSE(keys->FindString("gone"));
  const base::Value::List* modules = dict.FindList(crash_kit::kReportModulesKey);
  ASSERT_TRUE(modules);
  EXPECT_FALSE(modules->empty());
}

}  // namespace
}  // namespace brindlex
