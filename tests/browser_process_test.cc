// Black-box tests of the main process role: the built `brindlex`, given an application (a folder
// with a package.json, an archive), comes up through the engine's start-up, runs the
// application's main script in the main process's Node environment and ends with the code the
// application chose.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/scoped_temp_dir.h"
#include "gtest/gtest.h"
#include "src/browser/browser_process_services.h"
#include "src/common/process_switches.h"
#include "src/startup/application_packaging.h"
#include "src/startup/logging_setup.h"
#include "src/startup/node_options.h"
#include "tests/blackbox_test.h"

namespace brindlex {
namespace {

using blackbox::Contains;
using blackbox::Describe;
using blackbox::Environment;
using blackbox::ProcessResult;
using blackbox::RunProcess;

constexpr char kArchiveTool[] = BRINDLEX_ARCHIVE_TOOL;
constexpr char kAppsDir[] = BRINDLEX_MAIN_PROCESS_APPS_DIR;
constexpr char kExamplesDir[] = BRINDLEX_EXAMPLES_DIR;

std::string App(std::string_view name) {
  return base::FilePath(kAppsDir).Append(name).value();
}

class BrowserProcessTest : public blackbox::BlackboxTest {
 protected:
  // Runs `brindlex` with `arguments` on the main process role; the user's folders are the test's.
  ProcessResult RunMainProcess(const std::vector<std::string>& arguments,
                               const Environment& environment = {}) {
    return RunBrindlex(arguments, OptionsInTempFolder(environment));
  }

  // The files that the run left in the user's configuration folder, by name.
  std::vector<std::string> FilesNamed(std::string_view name) {
    std::vector<std::string> found;
    std::vector<base::FilePath> folders = {temp_path()};
    while (!folders.empty()) {
      const base::FilePath folder = folders.back();
      folders.pop_back();
      std::vector<base::DirectoryEntry> entries;
      base::EnumerateDirectory(folder, &entries);
      for (const base::DirectoryEntry& entry : entries) {
        if (entry.is_directory)
          folders.push_back(entry.path);
        else if (entry.path.BaseName().value() == name)
          found.push_back(entry.path.value());
      }
    }
    return found;
  }
};

TEST_F(BrowserProcessTest, TheMainScriptRunsAndEndsWithTheApplicationsCode) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    // Standard output exactly.
    std::string out;
    // A part of standard error, when given.
    const char* err_part;
  } cases[] = {
      {"an application whose work runs out",
       {App("prints"), "one", "two"},
       0,
       "prints ran in the browser process\n"
       "arguments: [\"one\",\"two\"]\n"
       "entry hidden: true\n"
       "a timer ran inside the main loop\n",
       nullptr},
      {"process.exit() while the main script loads",
       {App("exits_at_once")},
       3,
       "before exit\n",
       nullptr},
      {"process.exit() from the main loop",
       {App("exits_later")},
       4,
       "exiting from a timer\n",
       nullptr},
      {"a main script that throws",
       {App("throws")},
       1,
       "",
       "Error: the main script broke on purpose"},
      {"no application", {App("missing")}, 1, "", "does not exist"},
      {"a folder that is no application", {kAppsDir}, 1, "", "holds neither a package.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = RunMainProcess(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << Describe(result);
    EXPECT_EQ(result.out, c.out) << Describe(result);
    if (c.err_part) {
      EXPECT_TRUE(Contains(result.err, c.err_part)) << Describe(result);
    }
  }
}

// The main process keeps Node's import callbacks (Node 18 exports nothing that a callback of the
// runtime could hand the application's own imports to): they load modules in the application's
// context and refuse them in any other. The process also waits for the engine's work that an
// import started off the thread before it decides that the application has nothing left to do.
// Nothing of the script's keeps Node's loop alive, yet the main process lives on until it is
// ended, and waits without using the processor: a longer run costs no more than a shorter one.
// The README's examples run as it says: hello prints where it runs, and the page example's page
// talks to its main script.
TEST_F(BrowserProcessTest, TheExamplesRunAsTheReadmeSays) {
  const ProcessResult hello =
      RunMainProcess({base::FilePath(kExamplesDir).Append("hello").value()});
  ASSERT_EQ(hello.exit_code, 0) << Describe(hello);
  EXPECT_TRUE(hello.out.starts_with("Hello from Brindlex ")) << hello.out;
  const ProcessResult page = RunMainProcess({base::FilePath(kExamplesDir).Append("page").value()});
  ASSERT_EQ(page.exit_code, 0) << Describe(page);
  EXPECT_EQ(page.out,
            "The page \"A page of the application\" is ready; its heading says \"Hello\".\n"
            "The page now shows: The main process says 20 + 22 = 42.\n");
}

TEST_F(BrowserProcessTest, AnIdleApplicationLivesOnWithoutSpinning) {
  double cpu_seconds[2] = {};
  // Long enough for the first to be ready on a loaded machine; eight seconds more for the second.
  const int timeouts[2] = {6, 14};
  for (int i = 0; i < 2; ++i) {
    blackbox::ProcessOptions options = OptionsInTempFolder();
    options.timeout_seconds = timeouts[i];
    const ProcessResult result = RunBrindlex({App("idle")}, options);
    EXPECT_TRUE(result.timed_out) << Describe(result);
    if (i == 1) {
      EXPECT_EQ(result.out, "ready\n") << Describe(result);
    }
    cpu_seconds[i] = result.cpu_seconds;
  }
  // A main loop that polled without waiting would take about all of those eight seconds.
  EXPECT_LT(cpu_seconds[1] - cpu_seconds[0], 4.0)
      << "idle for 8 s more took " << cpu_seconds[1] - cpu_seconds[0] << " s of processor time";
}

TEST_F(BrowserProcessTest, TheApplicationRequiresTheRuntimesModule) {
  const ProcessResult result = RunMainProcess({App("brindlex_module")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "one module: true\n"
            "app as the native module gives it: true\n"
            "a module of several exports under its name: true\n"
            "the runtime's own modules: []\n"
            "from a module of the application: true\n")
      << Describe(result);
}

TEST_F(BrowserProcessTest, DynamicImportsLoadInTheApplicationsContextOnly) {
  const ProcessResult result = RunMainProcess({App("dynamic_import")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out, "42 ERR_VM_DYNAMIC_IMPORT_CALLBACK_MISSING\n") << Describe(result);
}

TEST_F(BrowserProcessTest, ExitCallbacksRegisteredAtStartUpHaveAManager) {
  const ProcessResult result = RunMainProcess({"--enable-logging", App("prints")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_FALSE(Contains(result.err, "no AtExitManager")) << Describe(result);
}

TEST_F(BrowserProcessTest, TheLocalStateIsAJsonFileInTheUserDataFolder) {
  const ProcessResult result = RunMainProcess({App("prints")});
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  const std::vector<std::string> files = FilesNamed(kLocalStateFileName);
  ASSERT_EQ(files.size(), 1u) << "one local state under " << temp_path().value();
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(files[0]), &text));
  EXPECT_EQ(text.front(), '{') << text;
}

// The user-data folder holds the application's state and the debug log; a write of the state
// that a kill cut short is gone at the next start.
TEST_F(BrowserProcessTest, TheUserDataFolderIsPrivateAndCleanedOfUnfinishedWrites) {
  const ProcessResult first = RunMainProcess({"--enable-logging=file", App("prints")});
  ASSERT_EQ(first.exit_code, 0) << Describe(first);
  const std::vector<std::string> states = FilesNamed(kLocalStateFileName);
  ASSERT_EQ(states.size(), 1u) << "one local state under " << temp_path().value();
  const base::FilePath user_data = base::FilePath(states[0]).DirName();
  const std::vector<std::string> logs = FilesNamed(kDefaultLogFileName);
  ASSERT_EQ(logs.size(), 1u) << "one debug log under " << temp_path().value();
  int mode = 0;
  ASSERT_TRUE(base::GetPosixFilePermissions(user_data, &mode));
  EXPECT_EQ(mode, 0700) << user_data.value();
  ASSERT_TRUE(base::GetPosixFilePermissions(base::FilePath(logs[0]), &mode));
  EXPECT_EQ(mode, 0600) << logs[0];

  const base::FilePath abandoned = user_data.Append(".brindlex-write.Ab12Cd");
  ASSERT_TRUE(base::WriteFile(abandoned, "{\"half a"));
  const time_t before = time(nullptr) - base::kStaleAtomicWriteAgeSeconds - 1;
  const struct timespec times[2] = {{before, 0}, {before, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, abandoned.value().c_str(), times, 0), 0);
  const ProcessResult second = RunMainProcess({App("prints")});
  ASSERT_EQ(second.exit_code, 0) << Describe(second);
  EXPECT_FALSE(base::PathExists(abandoned));
  EXPECT_TRUE(base::PathExists(base::FilePath(states[0])));
}

TEST_F(BrowserProcessTest, AnApplicationRunsFromItsArchive) {
  const base::FilePath folder = temp_path().Append("shipped");
  ASSERT_TRUE(base::CreateDirectory(folder));
  const base::FilePath archive = folder.Append("app.vesk");
  const ProcessResult pack =
      RunProcess(kArchiveTool, {"brindlex-archive", "pack", App("packed"), archive.value()});
  ASSERT_EQ(pack.exit_code, 0) << Describe(pack);

  // The archive itself, and the folder that holds it.
  for (const base::FilePath& argument : {archive, folder}) {
    SCOPED_TRACE(argument.value());
    const ProcessResult result = RunMainProcess({argument.value()});
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, "packed application from lib in browser\n") << Describe(result);
  }
}

TEST_F(BrowserProcessTest, TheOptionsVariableIsCleanedAsNodeReadsIt) {
  const std::string require = "--require=" + App("node_options/preload.js");
  struct Case {
    const char* name;
    std::string value;
    bool packaged;
    // What the application sees of the variable, and whether its --require ran.
    std::string variable;
    bool preloaded;
    // A part of standard error, when given.
    std::string_view err_part;
  } cases[] = {
      {"a development run keeps --require", require, false, require, true, {}},
      {"a quoted denied option is denied", "\"--enable-fips\"", false, "", false,
       kDeniedOptionLeadIn},
      {"Node's underscore spelling is denied", "--force_fips", false, "", false,
       kDeniedOptionLeadIn},
      {"a packaged application keeps its allowed options",
       "--no-deprecation --trace-warnings",
       true,
       "--no-deprecation --trace-warnings",
       false,
       {}},
      {"a quoted --require is no value of the allowed option before it",
       "--no-deprecation \"" + require + "\"", true, "--no-deprecation", false,
       kPackagedOptionMessage},
      {"a quoted --inspect is no value of the allowed option before it",
       "--trace-warnings \"--inspect=127.0.0.1:0\"", true, "--trace-warnings", false,
       kPackagedOptionMessage},
      {"a word that is not an option", "./x.js --no-deprecation", false, "--no-deprecation", false,
       kNotAnOptionLeadIn},
      {"an unterminated quote drops the variable", "--no-deprecation \"" + require, false, "",
       false, kUnreadableNodeOptionsMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logging on, so that the removals' error lines reach standard error.
    Environment environment = {{std::string(kNodeOptionsVariable), c.value},
                               {std::string(env_vars::kEnableLogging), "1"}};
    if (c.packaged)
      environment[std::string(kTreatAsPackagedVariable)] = "1";
    const ProcessResult result = RunMainProcess({App("node_options")}, environment);
    EXPECT_EQ(result.exit_code, 0) << Describe(result);
    EXPECT_EQ(result.out, std::string("{\"preloaded\":") + (c.preloaded ? "true" : "false") +
                              ",\"variable\":\"" + c.variable + "\"}\n")
        << Describe(result);
    EXPECT_FALSE(Contains(result.err, "Debugger listening")) << Describe(result);
    if (!c.err_part.empty()) {
      EXPECT_TRUE(Contains(result.err, c.err_part)) << Describe(result);
    }
  }
}

TEST_F(BrowserProcessTest, AContentsObjectLoadsAPageAndHearsItsEventsInOrder) {
  const ProcessResult result = RunMainProcess({App("contents")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "id 1 found true all 1\n"
            "did-start-loading\n"
            "did-start-navigation main=true same=false\n"
            "did-navigate\n"
            "page-title-updated The page\n"
            "dom-ready\n"
            "did-finish-load\n"
            "did-stop-loading\n"
            "title The page frame true\n"
            "destroyed true found true\n")
      << Describe(result);
}

TEST_F(BrowserProcessTest, TheMainScriptSetsAndRemovesTheDefaultSessionsPermissionHandlers) {
  const ProcessResult result = RunMainProcess({App("permissions")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "set and removed\n"
            "removed with undefined and with nothing\n"
            "Session true function\n"
            "TypeError: handler must be a function or null\n"
            "TypeError: handler must be a function or null\n"
            "TypeError: handler must be a function or null\n"
            "TypeError: handler must be a function or null\n"
            "TypeError: handler must be a function or null\n")
      << Describe(result);
}

TEST_F(BrowserProcessTest, ALinkOfASystemSchemeAsksToOpenItExternallyAndThePageStays) {
  const ProcessResult result = RunMainProcess({App("external_protocol")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "openExternal app-handler:open this main=true\n"
            "still at page.html\n")
      << Describe(result);
}

// Origin kind x request handler: without one only the application's own page may; a handler
// decides for every page, now or later; one that throws, or answers with anything but a
// boolean (which throws into it), refuses.
TEST_F(BrowserProcessTest, ThePermissionTableFollowsTheOriginAndTheRequestHandler) {
  const ProcessResult result = RunMainProcess({App("permission_table")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "file, no handler: allowed\n"
            "remote, no handler: refused (NotAllowedError)\n"
            "file, grants: allowed\n"
            "remote, grants: allowed\n"
            "file, denies: refused (NotAllowedError)\n"
            "remote, denies: refused (NotAllowedError)\n"
            "file, grants later: allowed\n"
            "remote, grants later: allowed\n"
            "file, throws: refused (NotAllowedError)\n"
            "remote, throws: refused (NotAllowedError)\n"
            "  the callback threw TypeError\n"
            "file, answers a text: refused (NotAllowedError)\n"
            "  the callback threw TypeError\n"
            "remote, answers a text: refused (NotAllowedError)\n")
      << Describe(result);
}

// A page's capture-handle settings: those a page may not make throw in it; the others reach the
// page that captures it through the application's answer.
TEST_F(BrowserProcessTest, ACapturedPageHandsItsCaptureHandleToItsCapturer) {
  const ProcessResult result = RunMainProcess({App("capture_handle")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "captured page: a handle too long: TypeError\n"
            "captured page: \"*\" beside an origin: NotSupportedError\n"
            "captured page: not an origin: NotSupportedError\n"
            "captured page: configured\n"
            "capturer: captured: {\"handle\":\"player-7\",\"origin\":\"file://\"}\n")
      << Describe(result);
}

// A document of the viewer's type shows the viewer's page in place of its bytes; a script of
// that type, and a plain page, load as they are; the viewer's page is never a page of its own.
TEST_F(BrowserProcessTest, TheDocumentViewerTakesItsDocumentsOnly) {
  const ProcessResult result = RunMainProcess({App("document_viewer")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "report.pdf: title \"report.pdf\", 1 frames\n"
            "  frame brindlex-internal://document-viewer/: \"Document viewer\" "
            "type=application/pdf size=28\n"
            "scripted.html: title \"the script ran\", 0 frames\n"
            "plain.html: title \"plain\", 0 frames\n"
            "the viewer's page as a page: still at plain.html\n")
      << Describe(result);
}

// The same document in an iframe and in a fenced frame: the iframe's request and status go to
// the application's handlers, which grant; the fenced frame's are denied without asking them.
TEST_F(BrowserProcessTest, AFencedFramesPermissionsAreDeniedWithoutAskingTheHandlers) {
  const ProcessResult result = RunMainProcess({App("fenced_frame")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "check handler: media\n"
            "request handler: media for iframe\n"
            "iframe: status granted\n"
            "iframe: request allowed\n"
            "fenced: status denied\n"
            "fenced: request refused\n")
      << Describe(result);
}

// The page's own navigations are heard and can be prevented; the application's own load (the
// fragment it loads between the two clicks) is not the page's, and emits neither start event.
TEST_F(BrowserProcessTest, APagesOwnNavigationCanBePreventedFromTheMainScript) {
  const ProcessResult result = RunMainProcess({App("navigation_events")});
  EXPECT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "will-frame-navigate b.html main=true\n"
            "will-navigate b.html\n"
            "still at a.html\n"
            "will-frame-navigate b.html?again main=true\n"
            "will-navigate b.html?again\n"
            "arrived at b.html?again\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
