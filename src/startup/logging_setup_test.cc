/*
 * Checks how switches and environment variables turn into a logging destination, a file path, lock
 * and deletion states and a minimum level, and what LoggingInit() then does with a real file. The
 * table-driven tests put the two variables in place through scoped overrides, build a command line
 * and compare the answers case by case. The file fixture extends the same base: it seeds a log in
 * a temporary directory, runs LoggingInit(), writes LOG lines and reads the file back. Engine
 * logging is shared by the whole process, so the base TearDown() puts default settings and the
 * info level back after each test.
 */
#include "src/startup/logging_setup.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/content_switches.h"
#include "gtest/gtest.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

namespace logging = base::logging;

// ChooseLogDestination's table writes this value as 6: a bare `--enable-logging` is expected to
// give 6 there and this constant in ComputeLoggingSettings.
constexpr logging::LoggingDestination kDebugLogAndStderr =
    logging::LOG_TO_SYSTEM_DEBUG_LOG | logging::LOG_TO_STDERR;

// The program name goes in front because element 0 of an argument list is the program; without it
// the first switch would be taken for the program. The list is passed by value, so the insertion
// leaves a case's own switches unchanged and they can be used again.
base::CommandLine MakeCommandLine(std::vector<std::string> switches) {
  switches.insert(switches.begin(), "brindlex");
  return base::CommandLine(switches);
}

// Each test starts with neither logging variable set and leaves the engine's logging as it found
// it.
class LoggingSetupTest : public testing::Test {
 protected:
  // A nullopt override removes the variable, so a value in the environment that the tests are run
  // from cannot change a result.
  void SetUp() override {
    enable_logging_.emplace(env_vars::kEnableLogging, std::nullopt);
    log_file_.emplace(env_vars::kLogFile, std::nullopt);
  }
  // Runs before the fixture's members are destroyed, so in LoggingFileTest the engine gets its
  // default settings while the temporary directory with the log still exists.
  void TearDown() override {
    logging::InitLogging(logging::LoggingSettings());
    logging::SetMinLogLevel(logging::LOGGING_INFO);
  }

  // Sets (a value) or removes (nullopt) a variable until the end of the test.
  void SetVariable(std::optional<base::ScopedEnvironmentVariableOverride>& slot,
                   std::string_view name,
                   std::optional<std::string> value) {
    // The old override ends before the new one begins, so two overrides of one variable do not
    // overlap and each one starts from the variable's own state.
    slot.reset();
    slot.emplace(name, std::move(value));
  }

  // Optional because the overrides are made in SetUp() and replaced in mid-test by SetVariable();
  // the last one ends when the fixture is destroyed.
  std::optional<base::ScopedEnvironmentVariableOverride> enable_logging_;
  std::optional<base::ScopedEnvironmentVariableOverride> log_file_;
};

// Every case is asked both early and late, but the answers differ only for the bare file word:
// `--enable-logging=file` gives 6 early and 1 late. Adding `--log-file=/tmp/x.log` makes it 1 both
// times, since a named file does not depend on the default directory.
TEST_F(LoggingSetupTest, ChooseLogDestination) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    // An unset variable (nullopt) and an empty one are different inputs: an empty logging variable
    // still switches logging on and gives 6, while an empty log-file variable names no file.
    std::optional<std::string> enable_variable;
    std::optional<std::string> file_variable;
    // 0 is no logging, 1 the log file, 6 the system debug log together with standard error.
    logging::LoggingDestination early;
    logging::LoggingDestination late;
  } cases[] = {
      {"nothing asked", {}, std::nullopt, std::nullopt, 0, 0},
      {"a log file alone does not switch logging on",
       {"--log-file=/tmp/x.log"},
       std::nullopt,
       "/tmp/y.log",
       0,
       0},
      {"switch without value", {"--enable-logging"}, std::nullopt, std::nullopt, 6, 6},
      {"switch with an empty value", {"--enable-logging="}, std::nullopt, std::nullopt, 6, 6},
      {"file word", {"--enable-logging=file"}, std::nullopt, std::nullopt, 6, 1},
      {"file word compared exactly", {"--enable-logging=FILE"}, std::nullopt, std::nullopt, 6, 6},
      {"file word with more after it",
       {"--enable-logging=files"},
       std::nullopt,
       std::nullopt,
       6,
       6},
      {"another word", {"--enable-logging=stderr"}, std::nullopt, std::nullopt, 6, 6},
      {"named file by switch",
       {"--enable-logging", "--log-file=/tmp/x.log"},
       std::nullopt,
       std::nullopt,
       1,
       1},
      {"named file beats the file word",
       {"--enable-logging=file", "--log-file=/tmp/x.log"},
       std::nullopt,
       std::nullopt,
       1,
       1},
      {"named file by variable", {"--enable-logging"}, std::nullopt, "/tmp/y.log", 1, 1},
      {"empty log-file switch falls back to the variable",
       {"--enable-logging", "--log-file="},
       std::nullopt,
       "/tmp/y.log",
       1,
       1},
      {"empty log-file switch and no variable",
       {"--enable-logging", "--log-file="},
       std::nullopt,
       std::nullopt,
       6,
       6},
      {"empty log-file variable", {"--enable-logging"}, std::nullopt, "", 6, 6},
      {"variable with an empty value switches logging on", {}, "", std::nullopt, 6, 6},
      {"variable with the file word", {}, "file", std::nullopt, 6, 1},
      {"switch wins over the variable", {"--enable-logging=x"}, "file", std::nullopt, 6, 6},
      {"variable and a named file", {}, "1", "/tmp/y.log", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set anew for each case, even to nullopt, so nothing carries over from the
    // case before. This comes ahead of the queries because they read the environment when called.
    SetVariable(enable_logging_, env_vars::kEnableLogging, c.enable_variable);
    SetVariable(log_file_, env_vars::kLogFile, c.file_variable);
    const base::CommandLine command_line = MakeCommandLine(c.switches);
    EXPECT_EQ(ChooseLogDestination(command_line, /*early=*/true), c.early);
    EXPECT_EQ(ChooseLogDestination(command_line, /*early=*/false), c.late);
  }
}

// Both functions have to agree on which source wins. With `--log-file=` and the variable at
// /b.log, a file counts as requested and the path is /b.log; with both empty, nothing is requested
// and the default name is used.
TEST_F(LoggingSetupTest, LogFileRequestedAndResolved) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    std::optional<std::string> file_variable;
    bool requested;
    std::string path;  // empty: the default file name
  } cases[] = {
      {"nothing named", {}, std::nullopt, false, ""},
      {"switch", {"--log-file=/var/tmp/a.log"}, std::nullopt, true, "/var/tmp/a.log"},
      {"relative switch value kept as given",
       {"--log-file=logs/a.log"},
       std::nullopt,
       true,
       "logs/a.log"},
      {"non-ASCII name kept byte for byte",
       {"--log-file=/tmp/j\xc3\xa4hr.log"},
       std::nullopt,
       true,
       "/tmp/j\xc3\xa4hr.log"},
      {"switch wins over the variable", {"--log-file=/a.log"}, "/b.log", true, "/a.log"},
      {"empty switch falls back to the variable", {"--log-file="}, "/b.log", true, "/b.log"},
      {"variable", {}, "/b.log", true, "/b.log"},
      {"empty switch and empty variable", {"--log-file="}, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetVariable(log_file_, env_vars::kLogFile, c.file_variable);
    const base::CommandLine command_line = MakeCommandLine(c.switches);
    EXPECT_EQ(LogFileRequested(command_line), c.requested);
    const base::FilePath path = ResolveLogFilePath(command_line);
    // Only the file name is compared, because the directory comes from the engine's path key; the
    // next test covers the directory.
    if (c.path.empty()) {
      EXPECT_EQ(path.BaseName().value(), kDefaultLogFileName);
    } else {
      EXPECT_EQ(path.value(), c.path);
    }
  }
}

TEST_F(LoggingSetupTest, DefaultLogFileGoesToTheEnginesLogDirectory) {
  const base::CommandLine command_line = MakeCommandLine({});
  // Nothing answers the key in this process: the bare name.
  EXPECT_EQ(ResolveLogFilePath(command_line).value(), kDefaultLogFileName);
  // Declared before the override and so destroyed after it: the path key stops naming this
  // directory before the directory is removed.
  base::ScopedTempDir log_directory;
  ASSERT_TRUE(log_directory.CreateUniqueTempDir());
  base::ScopedPathOverride override(kPathKeyDefaultLogDirectory, log_directory.GetPath());
  EXPECT_EQ(ResolveLogFilePath(command_line), log_directory.GetPath().Append(kDefaultLogFileName));
}

// The table follows two rules. The file is locked exactly when it is the destination. The main
// process deletes the old log except on its later call with a named file, because its early call
// already began that file; with the file word the early call went to standard error, so the later
// call still deletes. A child, recognised by a non-empty process type, appends in every case.
TEST_F(LoggingSetupTest, ComputeLoggingSettings) {
  struct Case {
    const char* name;
    std::vector<std::string> switches;
    bool early;
    logging::LoggingDestination destination;
    std::string path;  // "default": the default file
    logging::LogLockingState lock;
    logging::OldFileDeletionState old_file;
  } cases[] = {
      {"no logging, main early",
       {},
       true,
       0,
       "",
       logging::DONT_LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
      {"no logging, child",
       {"--type=renderer"},
       false,
       0,
       "",
       logging::DONT_LOCK_LOG_FILE,
       logging::APPEND_TO_OLD_LOG_FILE},
      {"stderr, main early",
       {"--enable-logging"},
       true,
       kDebugLogAndStderr,
       "",
       logging::DONT_LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
      {"stderr, main late",
       {"--enable-logging"},
       false,
       kDebugLogAndStderr,
       "",
       logging::DONT_LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
      {"file word, main early",
       {"--enable-logging=file"},
       true,
       kDebugLogAndStderr,
       "",
       logging::DONT_LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
      {"file word, main late",
       {"--enable-logging=file"},
       false,
       logging::LOG_TO_FILE,
       "default",
       logging::LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
      {"file word, child",
       {"--type=gpu-process", "--enable-logging=file"},
       false,
       logging::LOG_TO_FILE,
       "default",
       logging::LOCK_LOG_FILE,
       logging::APPEND_TO_OLD_LOG_FILE},
      {"named file, main early",
       {"--enable-logging", "--log-file=/tmp/n.log"},
       true,
       logging::LOG_TO_FILE,
       "/tmp/n.log",
       logging::LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
      {"named file, main late",
       {"--enable-logging", "--log-file=/tmp/n.log"},
       false,
       logging::LOG_TO_FILE,
       "/tmp/n.log",
       logging::LOCK_LOG_FILE,
       logging::APPEND_TO_OLD_LOG_FILE},
      {"named file, child",
       {"--type=utility", "--enable-logging", "--log-file=/tmp/n.log"},
       false,
       logging::LOG_TO_FILE,
       "/tmp/n.log",
       logging::LOCK_LOG_FILE,
       logging::APPEND_TO_OLD_LOG_FILE},
      {"empty process type is the main process",
       {"--type=", "--enable-logging=file"},
       false,
       logging::LOG_TO_FILE,
       "default",
       logging::LOCK_LOG_FILE,
       logging::DELETE_OLD_LOG_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The command line is a temporary that is gone after this statement, so the settings must not
    // borrow their path from it.
    const logging::LoggingSettings settings =
        ComputeLoggingSettings(MakeCommandLine(c.switches), c.early);
    EXPECT_EQ(settings.logging_dest, c.destination);
    if (c.path == "default") {
      EXPECT_EQ(base::FilePath(settings.log_file_path).BaseName().value(), kDefaultLogFileName);
    } else {
      // The path stays empty whenever the destination is not the file, which includes the file
      // word on the early call.
      EXPECT_EQ(settings.log_file_path, c.path);
    }
    EXPECT_EQ(settings.lock_log, c.lock);
    EXPECT_EQ(settings.delete_old, c.old_file);
  }
}

// The whole text has to be the number: a space on either side or a fraction is enough to reject
// it. The last case has twenty digits, more than a 64-bit integer can hold, so overflow must end
// in nothing and not in a wrapped value that happens to lie in range.
TEST_F(LoggingSetupTest, ParseLogLevel) {
  struct Case {
    const char* text;
    std::optional<int> level;
  } cases[] = {
      {"0", 0},
      {"1", 1},
      {"2", 2},
      {"3", 3},
      {"-1", std::nullopt},
      {"4", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"2.0", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLogLevel(c.text), c.level);
  }
}

// The ignored values start from level 1, so falling back to the default 0 would fail the test as
// well. `--log-level=0` from level 2 shows that zero is a real level and not a missing one. In the
// last case level 2 would hide the verbose messages that -1 lets through, so -1 stays.
TEST_F(LoggingSetupTest, LevelSwitch) {
  struct Case {
    const char* name;
    int level_before;
    std::vector<std::string> switches;
    int level_after;
  } cases[] = {
      {"no switch", 0, {}, 0},
      {"accepted", 0, {"--log-level=3"}, 3},
      {"zero accepted", 2, {"--log-level=0"}, 0},
      {"negative ignored", 1, {"--log-level=-1"}, 1},
      {"too large ignored", 1, {"--log-level=4"}, 1},
      {"not a number ignored", 1, {"--log-level=warning"}, 1},
      {"empty ignored", 1, {"--log-level"}, 1},
      {"verbose logging already on is kept", -1, {"--log-level=2"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logging::SetMinLogLevel(c.level_before);
    // None of these switches turns logging on, so only the level is at stake here and no log file
    // is involved.
    LoggingInit(MakeCommandLine(c.switches), /*early=*/true);
    EXPECT_EQ(logging::GetMinLogLevel(), c.level_after);
  }
}

// A main process logs to a named file twice: the early call starts the file afresh, the later one
// keeps what the early one wrote. A child process appends to what is there.
class LoggingFileTest : public LoggingSetupTest {
 protected:
  // The base goes first so that the variables are cleared before any LoggingInit(). The seeded
  // line is the marker for the tests below: if it is still there afterwards the file was appended
  // to, if not it was started afresh.
  void SetUp() override {
    LoggingSetupTest::SetUp();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    log_path_ = temp_dir_.GetPath().Append("run.log");
    ASSERT_TRUE(base::WriteFile(log_path_, "line of an earlier run\n"));
  }

  // EXPECT_TRUE, because the ASSERT_ macros return without a value and so fit only void functions.
  std::string LogText() {
    std::string text;
    EXPECT_TRUE(base::ReadFileToString(log_path_, &text));
    return text;
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath log_path_;
};

// Both calls get the same command line, so `early` alone decides between deleting and appending.
// If the later call deleted too, the line written between the calls would be missing.
TEST_F(LoggingFileTest, MainProcessStartsAfreshThenAppends) {
  const base::CommandLine command_line =
      MakeCommandLine({"--enable-logging", "--log-file=" + log_path_.value()});
  LoggingInit(command_line, /*early=*/true);
  LOG(ERROR) << "written after the early set-up";
  LoggingInit(command_line, /*early=*/false);
  LOG(ERROR) << "written after the later set-up";
  const std::string text = LogText();
  EXPECT_EQ(text.find("earlier run"), std::string::npos) << text;
  EXPECT_NE(text.find("written after the early set-up"), std::string::npos) << text;
  EXPECT_NE(text.find("written after the later set-up"), std::string::npos) << text;
}

TEST_F(LoggingFileTest, ANewLogIsItsOwnersAlone) {
  // The seeded file would keep the permissions it was created with, so it has to go before the
  // mode of a newly created log can be checked.
  ASSERT_TRUE(base::DeleteFile(log_path_));
  LoggingInit(MakeCommandLine({"--enable-logging", "--log-file=" + log_path_.value()}),
              /*early=*/true);
  LOG(ERROR) << "a line";
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(log_path_, &mode));
  EXPECT_EQ(mode, 0600);
}

// Names the file through the variable and not the switch, so this also covers the fallback in a
// real set-up.
TEST_F(LoggingFileTest, ChildProcessAppends) {
  SetVariable(log_file_, env_vars::kLogFile, log_path_.value());
  LoggingInit(MakeCommandLine({"--type=renderer", "--enable-logging"}), /*early=*/false);
  LOG(ERROR) << "child line";
  const std::string text = LogText();
  EXPECT_NE(text.find("earlier run"), std::string::npos) << text;
  EXPECT_NE(text.find("child line"), std::string::npos) << text;
}

// The log message handler is a plain function without a context argument, so the test's list has
// to be reached through a global.
std::vector<std::string>* g_error_lines = nullptr;

// `start` is where the message begins within the line; cutting off what precedes it lets the test
// compare the beginning of the text.
bool CollectErrorLines(int severity, const char*, int, size_t start, const std::string& line) {
  if (severity == logging::LOGGING_ERROR && g_error_lines)
    g_error_lines->push_back(line.substr(start));
  return true;
}

TEST_F(LoggingFileTest, UnopenableFileIsReportedAndStartUpContinues) {
  std::vector<std::string> lines;
  g_error_lines = &lines;
  logging::SetLogMessageHandler(CollectErrorLines);
  const base::FilePath missing = temp_dir_.GetPath().Append("no-such-dir").Append("x.log");
  LoggingInit(MakeCommandLine({"--enable-logging", "--log-file=" + missing.value()}),
              /*early=*/true);
  // The handler and the pointer are cleared ahead of the assertions, because a failing ASSERT_EQ
  // returns at once and would leave the global pointing at the destroyed `lines`.
  logging::SetLogMessageHandler(nullptr);
  g_error_lines = nullptr;
  ASSERT_EQ(lines.size(), 1u);
  // rfind() with position 0 can match only at the start, so this is a prefix test; the text after
  // the prefix is left open.
  EXPECT_EQ(lines[0].rfind(kLoggingInitFailedMessage, 0), 0u) << lines[0];
  EXPECT_FALSE(base::PathExists(missing));
}

}  // namespace
}  // namespace brindlex
