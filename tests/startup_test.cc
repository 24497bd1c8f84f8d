// Black-box tests of process entry: the built `brindlex` (and, for the fuses, edited copies of it)
// run as child processes; the tests look at exit codes, output and files only.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/content/browser_main.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_switches.h"
#include "engine/content/result_codes.h"
#include "engine/crash/crash_handler.h"
#include "gtest/gtest.h"
#include "src/app/process_entry.h"
#include "src/browser/browser_startup_stages.h"
#include "src/common/process_switches.h"
#include "src/startup/fuse_block_layout.h"
#include "src/startup/logging_setup.h"
#include "src/startup/role_not_built.h"
#include "tests/blackbox_test.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::Environment;
using blackbox::kExecutable;
using blackbox::ProcessOptions;
using blackbox::ProcessResult;
using blackbox::RunProcess;

constexpr char kFusesTool[] = BRINDLEX_FUSES_TOOL;

// How the process reports kExitCodeBadCommandLine.
constexpr int kBadCommandLineStatus = kExitCodeBadCommandLine & 0xff;
static_assert(kBadCommandLineStatus == 255);

size_t CountOf(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// How the content role ends when it is given no application (the main process), a utility
// process without its channel, and while the other child mains are not built: one line on
// standard error, which an error-level log line repeats.
const std::string kMainProcessLine = "brindlex: no application to run";
const std::string kUtilityWithoutChannelLine =
    "brindlex: the utility process cannot start: no --ipc-channel-handle descriptor";
using content::kChildMainNotBuiltEnd;

// The exit code of the content role for a process type (empty for the main process).
int ContentRoleExitCode(std::string_view type) {
  if (type.empty())
    return kExitCodeNoApplication;
  return type == content::switches::kUtilityProcess ? content::kExitCodeUtilityCannotStart
                                                    : kExitCodeRoleNotBuilt;
}

// `err` is the main process's one line, and nothing else.
bool IsOnlyTheMainProcessLine(std::string_view err) {
  return err.starts_with(kMainProcessLine) && CountOf(err, "\n") == 1 && err.ends_with('\n');
}

// The content role's line for a process type (empty for the main process).
std::string ContentRoleLine(std::string_view type) {
  if (type.empty())
    return kMainProcessLine;
  if (type == content::switches::kUtilityProcess)
    return kUtilityWithoutChannelLine;
  return "brindlex: the " + std::string(type) + std::string(kChildMainNotBuiltEnd);
}

// The content role ran to its end in the main process or a child process.
bool ReachedContentRoleEnd(std::string_view err) {
  return Contains(err, kMainProcessLine) || Contains(err, kUtilityWithoutChannelLine) ||
         Contains(err, kChildMainNotBuiltEnd);
}

// What an error-level log line looks like (after the line prefix).
constexpr std::string_view kErrorLogMarker = ":ERROR:";

// Arguments that the script runtime answers with kScriptRuntimeAnswer, and that the content role
// takes for plain arguments.
const std::vector<std::string> kScriptRuntimeProbe = {"-e",
                                                      "process.stdout.write('script runtime')"};
constexpr std::string_view kScriptRuntimeAnswer = "script runtime";

class StartupTest : public blackbox::BlackboxTest {
 protected:
  // The script runtime ran the probe, or the content role ran instead.
  static void ExpectScriptRuntime(const ProcessResult& result, bool script_runtime) {
    if (script_runtime) {
      EXPECT_EQ(result.exit_code, 0) << Describe(result);
      EXPECT_EQ(result.out, kScriptRuntimeAnswer) << Describe(result);
      return;
    }
    EXPECT_EQ(result.exit_code, ContentRoleExitCode("")) << Describe(result);
    EXPECT_TRUE(ReachedContentRoleEnd(result.err)) << Describe(result);
    EXPECT_FALSE(Contains(result.out, kScriptRuntimeAnswer)) << Describe(result);
  }

  // Runs `executable` (the built one by default) as "brindlex" with `arguments`, in the temporary
  // folder.
  ProcessResult Run(const std::vector<std::string>& arguments,
                    const Environment& environment = {},
                    const std::string& executable = kExecutable) {
    return RunBrindlex(arguments, OptionsInTempFolder(environment), executable);
  }

  ProcessResult RunArgv(const std::vector<std::string>& argv,
                        const Environment& environment = {},
                        const std::string& executable = kExecutable) {
    return RunProcess(executable, argv, OptionsInTempFolder(environment));
  }

  std::string CopyWithFuses(const std::vector<std::string>& assignments) {
    return BlackboxTest::CopyWithFuses(kFusesTool, assignments);
  }

  std::string ReadFile(const base::FilePath& path) {
    std::string text;
    base::ReadFileToString(path, &text);
    return text;
  }
};

TEST_F(StartupTest, UrlArgumentCheck) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;  // argv[0] included
    bool passes;
  } cases[] = {
      {"no arguments", {"brindlex"}, true},
      {"a URL as the last argument", {"brindlex", "https://example.com/"}, true},
      {"a URL followed by a switch", {"brindlex", "https://example.com/", "--flag"}, false},
      {"a URL followed by a plain argument", {"brindlex", "xy:z", "more"}, false},
      {"a URL, the separator and switches", {"brindlex", "xy:z", "--", "--flag", "ab:c"}, true},
      {"the separator before a URL", {"brindlex", "--", "xy:z", "--flag"}, true},
      {"a drive-letter path and a switch", {"brindlex", "C:\\apps\\x", "--flag"}, true},
      {"two letters and a colon, then an argument", {"brindlex", "ab:", "x"}, false},
      {"white space before the colon", {"brindlex", "a b:c", "x"}, true},
      {"a program name that looks like a URL", {"app:x", "y"}, false},
      {"a non-ASCII first letter under the C locale", {"brindlex", "\u00e9b:c", "x"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunArgv(c.argv);
    if (c.passes) {
      EXPECT_EQ(result.exit_code, ContentRoleExitCode("")) << Describe(result);
      EXPECT_TRUE(ReachedContentRoleEnd(result.err)) << Describe(result);
    } else {
      EXPECT_EQ(result.exit_code, kBadCommandLineStatus) << Describe(result);
      EXPECT_FALSE(ReachedContentRoleEnd(result.err)) << Describe(result);
      EXPECT_TRUE(Contains(result.err, "refusing the command line")) << Describe(result);
    }
  }
}

TEST_F(StartupTest, ContentRoleNamesTheProcessType) {
  const ProcessResult main_process = Run({});
  EXPECT_EQ(main_process.exit_code, ContentRoleExitCode(""));
  EXPECT_TRUE(IsOnlyTheMainProcessLine(main_process.err))
      << "exactly one line when not logging: " << Describe(main_process);
  EXPECT_TRUE(main_process.out.empty());

  const ProcessResult utility = Run({"--type=utility"});
  EXPECT_EQ(utility.exit_code, ContentRoleExitCode(content::switches::kUtilityProcess));
  EXPECT_EQ(utility.err, ContentRoleLine(content::switches::kUtilityProcess) + "\n");

  // A renderer runs only on the channel its main process hands it.
  const ProcessResult renderer = Run({"--type=renderer"});
  EXPECT_EQ(renderer.exit_code, content::kExitCodeRendererCannotStart);
  EXPECT_EQ(renderer.err,
            "brindlex: the renderer cannot start: no --ipc-channel-handle descriptor\n");
  const ProcessResult not_a_channel = Run({"--type=renderer", "--ipc-channel-handle=0"});
  EXPECT_EQ(not_a_channel.exit_code, content::kExitCodeRendererCannotStart);
  EXPECT_TRUE(Contains(not_a_channel.err, "is not a channel")) << Describe(not_a_channel);
}

TEST_F(StartupTest, RunAsNodeVariableWithTheBuildsFuses) {
  struct Case {
    const char* name;
    Environment environment;
    bool script_runtime;
  } cases[] = {
      {"variable absent", {}, false},
      {"variable set", {{std::string(env_vars::kRunAsNode), "1"}}, true},
      {"variable set to the empty value", {{std::string(env_vars::kRunAsNode), ""}}, true},
      {"variable set to 0 still exists", {{std::string(env_vars::kRunAsNode), "0"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Run(kScriptRuntimeProbe, c.environment);
    ExpectScriptRuntime(result, c.script_runtime);
  }
}

TEST_F(StartupTest, ScriptRuntimeRoleSkipsTheUrlCheck) {
  // The plain script runtime takes its own arguments; the check belongs to the content role.
  const ProcessResult result =
      Run({"-e", "console.log(process.argv.slice(1).join())", "xy:z", "more"},
          {{std::string(env_vars::kRunAsNode), ""}});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "xy:z,more\n") << Describe(result);
}

TEST_F(StartupTest, ExecutableHoldsExactlyOneFuseBlock) {
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(kExecutable), &bytes));
  EXPECT_EQ(CountOf(bytes, kFuseSentinel), 1u);

  const ProcessResult read = RunProcess(kFusesTool, {"brindlex-fuses", "read", kExecutable});
  ASSERT_EQ(read.exit_code, 0) << Describe(read);
  EXPECT_TRUE(Contains(read.out, "0 run-as-node        on (0x31)")) << read.out;
}

// Flipping a byte in a copy changes what the copy does: the queries read the file's bytes, not a
// value the compiler kept.
TEST_F(StartupTest, FuseZeroBytesInACopy) {
  struct Case {
    const char* value;
    bool script_runtime;
  } cases[] = {
      {"0x31", true}, {"on", true},    {"0x30", false},
      {"off", false}, {"0x32", false}, {"0x00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string copy = CopyWithFuses({std::string("0=") + c.value});
    const ProcessResult result =
        Run(kScriptRuntimeProbe, {{std::string(env_vars::kRunAsNode), "1"}}, copy);
    ExpectScriptRuntime(result, c.script_runtime);
  }
}

TEST_F(StartupTest, FuseZeroOffIgnoresTheVariableEvenWithoutAConsole) {
  // With the fuse off the run-as-node variable must not even keep the console attached.
  const std::string copy = CopyWithFuses({"0=off"});
  const ProcessResult result = Run(
      {},
      {{std::string(env_vars::kRunAsNode), "1"}, {std::string(env_vars::kNoAttachConsole), "1"}},
      copy);
  EXPECT_EQ(result.exit_code, ContentRoleExitCode(""));
  EXPECT_TRUE(result.err.empty()) << Describe(result);
}

TEST_F(StartupTest, FuseFourChangesNothing) {
  for (const char* value : {"on", "off"}) {
    SCOPED_TRACE(value);
    const std::string copy = CopyWithFuses({std::string("4=") + value});
    EXPECT_TRUE(IsOnlyTheMainProcessLine(Run({}, {}, copy).err));
    ExpectScriptRuntime(Run(kScriptRuntimeProbe, {{std::string(env_vars::kRunAsNode), ""}}, copy),
                        true);
  }
}

TEST_F(StartupTest, FuseEditorRefusesAFileWithTwoBlocks) {
  std::string bytes;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(kExecutable), &bytes));
  const base::FilePath doubled = TempPath("doubled");
  ASSERT_TRUE(base::WriteFile(doubled, bytes + bytes));
  const ProcessResult result =
      RunProcess(kFusesTool, {"brindlex-fuses", "write", doubled.value(), "--fuse", "0=off"});
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_TRUE(Contains(result.err, "more than once")) << Describe(result);
  EXPECT_EQ(ReadFile(doubled), bytes + bytes);
}

TEST_F(StartupTest, LoggingDestinations) {
  const base::FilePath named = TempPath("named.log");
  // The engine's log directory is the user-data directory: the application's folder (named
  // after the executable) in the roaming application data.
  const base::FilePath default_file = ConfigHome().Append("brindlex").Append(kDefaultLogFileName);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Environment environment;
    bool log_line_on_stderr;
    std::optional<base::FilePath> file_with_log_line;
    bool default_file_opened_late = false;
  } cases[] = {
      {"logging off by default", {}, {}, false, std::nullopt},
      {"a log file alone does not switch logging on",
       {"--log-file=" + named.value()},
       {},
       false,
       std::nullopt},
      {"logging switch", {"--enable-logging"}, {}, true, std::nullopt},
      // The early set-up writes to standard error; the main process's second, late set-up opens
      // the default file, after the line was written.
      {"file word in the main process", {"--enable-logging=file"}, {}, true, std::nullopt, true},
      {"file word in a child process",
       {"--type=utility", "--enable-logging=file"},
       {},
       false,
       default_file},
      {"named file", {"--enable-logging", "--log-file=" + named.value()}, {}, false, named},
      {"named file by variable",
       {"--enable-logging"},
       {{std::string(env_vars::kLogFile), named.value()}},
       false,
       named},
      {"logging by variable",
       {},
       {{std::string(env_vars::kEnableLogging), ""}},
       true,
       std::nullopt},
      {"both by variable",
       {},
       {{std::string(env_vars::kEnableLogging), "1"},
        {std::string(env_vars::kLogFile), named.value()}},
       false,
       named},
      {"level 3 hides error lines", {"--enable-logging", "--log-level=3"}, {}, false, std::nullopt},
      {"level 2 shows them", {"--enable-logging", "--log-level=2"}, {}, true, std::nullopt},
      {"an unparsable level is ignored",
       {"--enable-logging", "--log-level=high"},
       {},
       true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::DeleteFile(named);
    base::DeleteFile(default_file);
    const ProcessResult result = Run(c.arguments, c.environment);
    // The plain line is always there; a log line on standard error repeats its text.
    const bool child = !c.arguments.empty() && c.arguments[0] == "--type=utility";
    EXPECT_EQ(result.exit_code, ContentRoleExitCode(child ? "utility" : "")) << Describe(result);
    EXPECT_EQ(CountOf(result.err, ContentRoleLine(child ? "utility" : "")),
              c.log_line_on_stderr ? 2u : 1u)
        << Describe(result);
    EXPECT_EQ(Contains(result.err, kErrorLogMarker), c.log_line_on_stderr) << Describe(result);
    if (c.file_with_log_line) {
      EXPECT_TRUE(Contains(ReadFile(*c.file_with_log_line), kErrorLogMarker))
          << "file: " << c.file_with_log_line->value() << "\n"
          << Describe(result);
    } else {
      EXPECT_FALSE(base::PathExists(named));
      EXPECT_EQ(base::PathExists(default_file), c.default_file_opened_late);
    }
  }
}

TEST_F(StartupTest, OldLogFileIsReplacedByTheMainProcessAndKeptByChildren) {
  const base::FilePath named = TempPath("kept.log");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool old_text_kept;
  } cases[] = {
      {"main process", {"--enable-logging", "--log-file=" + named.value()}, false},
      {"child process",
       {"--type=utility", "--enable-logging", "--log-file=" + named.value()},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(base::WriteFile(named, "text of an earlier run\n"));
    const ProcessResult result = Run(c.arguments);
    EXPECT_EQ(result.exit_code,
              c.old_text_kept ? ContentRoleExitCode("utility") : ContentRoleExitCode(""))
        << Describe(result);
    const std::string text = ReadFile(named);
    EXPECT_EQ(Contains(text, "earlier run"), c.old_text_kept) << text;
    EXPECT_TRUE(Contains(text, kErrorLogMarker)) << text;
  }
}

TEST_F(StartupTest, UnopenableLogFileIsReportedAndStartUpContinues) {
  const ProcessResult result =
      Run({"--enable-logging", "--log-file=" + TempPath("missing-dir").Append("x.log").value()});
  EXPECT_EQ(result.exit_code, ContentRoleExitCode("")) << Describe(result);
  EXPECT_TRUE(Contains(result.err, kLoggingInitFailedMessage)) << Describe(result);
  EXPECT_TRUE(Contains(result.err, kMainProcessLine)) << Describe(result);
}

TEST_F(StartupTest, NoAttachConsoleVariable) {
  const base::FilePath named = TempPath("quiet.log");
  struct Case {
    const char* name;
    Environment environment;
    bool output_visible;
  } cases[] = {
      {"not set", {}, true},
      {"set", {{std::string(env_vars::kNoAttachConsole), "1"}}, false},
      {"set to the empty value", {{std::string(env_vars::kNoAttachConsole), ""}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Run({"--enable-logging"}, c.environment);
    EXPECT_EQ(result.exit_code, ContentRoleExitCode("")) << Describe(result);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(!result.err.empty(), c.output_visible) << Describe(result);
  }
  // The script runtime keeps its console whatever the variable says.
  const ProcessResult script_runtime = Run(
      kScriptRuntimeProbe,
      {{std::string(env_vars::kNoAttachConsole), "1"}, {std::string(env_vars::kRunAsNode), "1"}});
  ExpectScriptRuntime(script_runtime, true);
  // Without a console the log file still works.
  const ProcessResult quiet = Run({"--enable-logging", "--log-file=" + named.value()},
                                  {{std::string(env_vars::kNoAttachConsole), "1"}});
  EXPECT_TRUE(quiet.err.empty()) << Describe(quiet);
  EXPECT_TRUE(Contains(ReadFile(named), kMainProcessLine));
}

// A client process for the crash handler to watch; ended and reaped with the fixture.
class CrashHandlerTest : public StartupTest {
 protected:
  void TearDown() override {
    if (client_ > 0) {
      ::kill(client_, SIGKILL);
      ::waitpid(client_, nullptr, 0);
    }
  }

  int StartClient() {
    client_ = blackbox::StartBackgroundProcess("/bin/sleep", {"sleep", "300"});
    return client_;
  }

  int client_ = -1;
};

TEST_F(CrashHandlerTest, RunsWithAndWithoutAWatcher) {
  const int client = StartClient();
  ASSERT_GT(client, 0);
  const std::string type = "--type=" + std::string(switches::kCrashHandlerProcess);
  const std::string data = "--" + std::string(content::switches::kInitialClientData) + "=";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* warning;  // null: the watcher runs
  } cases[] = {
      {"a live client", {type, data + std::to_string(client)}, nullptr},
      {"a live client and a user-data directory",
       {type, data + std::to_string(client), "--user-data-dir=" + TempPath("ud").value()},
       nullptr},
      {"no initial client data", {type}, "no usable"},
      {"unparsable initial client data", {type, data + "0x1f"}, "no usable"},
      {"negative process id", {type, data + "-1"}, "no usable"},
      {"a process that does not exist", {type, data + "2147483647"}, "cannot watch"},
  };
  // Started by hand, the handler has no socket to serve: it says so and ends with 1, after
  // watching the client or not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = Run(c.arguments);
    EXPECT_EQ(result.exit_code, 1) << Describe(result);
    EXPECT_TRUE(Contains(result.err, crash_kit::kCrashHandlerNoSocketText)) << Describe(result);
    EXPECT_FALSE(ReachedContentRoleEnd(result.err)) << Describe(result);
    if (c.warning) {
      EXPECT_TRUE(Contains(result.err, c.warning)) << Describe(result);
    } else {
      EXPECT_FALSE(Contains(result.err, "watcher")) << Describe(result);
    }
  }
  // Watching never touches the client.
  EXPECT_EQ(::kill(client, 0), 0);
}

TEST_F(CrashHandlerTest, SkipsTheUrlCheck) {
  const ProcessResult result =
      Run({"--type=" + std::string(switches::kCrashHandlerProcess), "xy:z", "more"});
  EXPECT_EQ(result.exit_code, 1) << Describe(result);
  EXPECT_TRUE(Contains(result.err, crash_kit::kCrashHandlerNoSocketText)) << Describe(result);
}

}  // namespace
}  // namespace brindlex
