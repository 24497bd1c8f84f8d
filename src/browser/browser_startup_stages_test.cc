#include "src/browser/browser_startup_stages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/command_line.h"
#include "engine/base/field_trial.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/browser_main_loop.h"
#include "engine/content/browser_thread.h"
#include "engine/content/embedder_paths.h"
#include "engine/ui/data_pack.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/browser_process_services.h"
#include "src/browser/lifecycle_controller.h"

namespace brindlex {
namespace {

using Trace = std::vector<std::string>;
using ::testing::HasSubstr;
using ::testing::Not;

// Records what the stages ask of the areas beside them, and says it on standard error too, for
// the runs that end the process.
class RecordingDelegate : public StartupStagesDelegate {
 public:
  explicit RecordingDelegate(Trace* trace) : trace_(trace) {}

  void ApplicationLocaleChosen(const std::string& locale) override { Record("locale " + locale); }
  void EnsureMediaCaptureDispatcher() override {
    const std::string trial = base::FieldTrialList::FindFullName("Stages");
    Record("media-capture" + (trial.empty() ? "" : " (trial " + trial + ")"));
  }
  void CreateExtensionClients() override { Record("extension-clients"); }
  void RegisterWebUiFactory() override { Record("web-ui-factory"); }
  bool StartDebuggingPipe(base::OnceClosure on_close) override {
    Record("debugging-pipe");
    // The pipe's far end closes at once, on another thread.
    content::BrowserThread::GetTaskRunnerForThread(content::BrowserThread::IO)
        ->PostTask(FROM_HERE, std::move(on_close));
    return true;
  }
  void StartDebuggingEndpoint() override { Record("debugging-endpoint"); }
  void ShutDownDownloadManagers() override {
    Record(std::string("download-managers") + NodeEnvironmentState());
  }
  void ReportUtilityProcessesExited() override { Record("utility-processes"); }
  void DestroySessions() override { Record(std::string("sessions") + NodeEnvironmentState()); }
  void StopDebuggingPipe() override { Record("debugging-pipe-stopped"); }
  void DeleteExtensionClients() override { Record("extension-clients-deleted"); }

 private:
  static const char* NodeEnvironmentState() {
    return BrowserStartupStages::StartupStagesGet()->node_environment() ? " (script alive)"
                                                                        : " (script gone)";
  }
  void Record(const std::string& entry) {
    trace_->push_back(entry);
    std::fprintf(stderr, "stage: %s\n", entry.c_str());
  }

  Trace* const trace_;
};

class RecordingObserver : public LifecycleObserver {
 public:
  explicit RecordingObserver(Trace* trace) : trace_(trace) {}
  void OnBeforeQuit(bool* prevent_default) override { Record("before-quit"); }
  void OnWillQuit(bool* prevent_default) override { Record("will-quit"); }
  void OnQuit() override { Record("quit"); }
  void OnWillFinishLaunching() override { Record("will-finish-launching"); }
  void OnFinishLaunching(base::Value::Dict launch_info) override { Record("finish-launching"); }
  void OnPreMainMessageLoopRun() override { Record("pre-main-loop"); }
  void OnPreCreateThreads() override { Record("pre-threads"); }

 private:
  void Record(const std::string& entry) {
    trace_->push_back(entry);
    std::fprintf(stderr, "stage: %s\n", entry.c_str());
  }
  Trace* const trace_;
};

// The engine, its platform and Node are set up once per process, so every run of the stages
// happens in a child process of its own ("threadsafe" death tests re-run the binary for the one
// test), which checks its own results and ends with 0 when they held.
class BrowserStartupStagesTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // In the child: a main process whose application is a folder with `main_script`, run with
  // `switches`. Answers the browser main loop's result.
  int RunApplication(std::string_view main_script, std::vector<std::string> switches = {}) {
    CreateChildFolder();
    const base::FilePath app = temp_dir_.GetPath().Append("app");
    EXPECT_TRUE(base::CreateDirectory(app));
    EXPECT_TRUE(base::WriteFile(app.Append("package.json"), R"({"main": "main.js"})"));
    EXPECT_TRUE(base::WriteFile(app.Append("main.js"), main_script));
    switches.push_back(app.value());
    return RunMainProcess(switches);
  }

  int RunMainProcess(const std::vector<std::string>& arguments) {
    if (!temp_dir_.IsValid())
      CreateChildFolder();
    std::vector<std::string> argv = {"brindlex_browser_unittests"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<const char*> pointers;
    for (const std::string& argument : argv)
      pointers.push_back(argument.c_str());
    base::CommandLine::Init(static_cast<int>(pointers.size()), pointers.data());
    user_data_ = temp_dir_.GetPath().Append("user-data");
    EXPECT_TRUE(base::CreateDirectory(user_data_));
    EXPECT_TRUE(base::PathService::Override(kPathKeySessionData, user_data_));
    EXPECT_TRUE(base::PathService::Override(content::DIR_USER_DATA, user_data_));
    // The installation has the texts of one locale.
    const base::FilePath assets = temp_dir_.GetPath().Append("assets");
    EXPECT_TRUE(base::CreateDirectory(assets.Append(ui::kLocalesFolderName)));
    EXPECT_TRUE(ui::DataPack::WriteToDisk(
        {{1, "Hallo"}}, assets.Append(ui::kLocalesFolderName).Append("de-CH.pack")));
    EXPECT_TRUE(base::PathService::Override(base::DIR_ASSETS, assets));

    auto stages =
        std::make_unique<BrowserStartupStages>(std::make_unique<RecordingDelegate>(&trace_));
    stages->lifecycle_controller()->AddObserver(&observer_);
    return content::RunBrowserMainLoop(
        content::MainFunctionParams(*base::CommandLine::ForCurrentProcess()), std::move(stages));
  }

  // The child's folder. A child that its script ends (process.exit(), an uncaught error) leaves
  // through exit() and never reaches ExitWithResult(), so an exit hook removes the folder too.
  void CreateChildFolder() {
    EXPECT_TRUE(temp_dir_.CreateUniqueTempDir());
    // Never freed: the hook may run after static destructors.
    static const base::FilePath* const folder = new base::FilePath(temp_dir_.GetPath());
    std::atexit([] { base::DeletePathRecursively(*folder); });
  }

  // Ends the child: 0 when every expectation held.
  [[noreturn]] void ExitWithResult() {
    std::fflush(stderr);
    const bool failed = ::testing::Test::HasFailure();
    base::DeletePathRecursively(temp_dir_.GetPath());
    _exit(failed ? 1 : 0);
  }

  base::ScopedTempDir temp_dir_;
  base::FilePath user_data_;
  Trace trace_;
  RecordingObserver observer_{&trace_};
};

TEST_F(BrowserStartupStagesTest, TheStagesRunInOrderAndTearDownInOrder) {
  EXPECT_EXIT(
      {
        const int result = RunApplication(
            "if (process.type !== 'browser') throw new Error('not the main process');\n"
            // The first timer may fire while start-up polls the loop once; the second one fires
            // in the main loop.
            "setTimeout(() => setTimeout(() => process.exit(3), 1), 1);\n",
            {"--lang=de_CH", "--force-fieldtrials=Stages/On/"});
        EXPECT_EQ(result, 3) << "the code given to process.exit() once the loop runs";
        EXPECT_EQ(trace_, (Trace{
                              "locale de-CH",
                              "media-capture (trial On)",
                              "pre-threads",
                              "extension-clients",
                              "web-ui-factory",
                              "will-finish-launching",
                              "finish-launching",
                              "pre-main-loop",
                              "quit",
                              "download-managers (script alive)",
                              "utility-processes",
                              "sessions (script gone)",
                              "extension-clients-deleted",
                          }));
        EXPECT_TRUE(base::PathExists(user_data_.Append(kLocalStateFileName)))
            << "the local state is committed at shutdown";
        EXPECT_EQ(BrowserStartupStages::StartupStagesGet(), nullptr);
        EXPECT_EQ(LifecycleControllerGet(), nullptr);
        ExitWithResult();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BrowserStartupStagesTest, TheApplicationLocaleIsTheOneLoaded) {
  EXPECT_EXIT(
      {
        EXPECT_EQ(RunApplication("setTimeout(() => process.exit(0), 1);\n", {"--lang=fr-CA"}), 0);
        EXPECT_EQ(trace_.front(), "locale en-US") << "a locale without texts falls back";
        ASSERT_TRUE(ui::ResourceBundle::HasSharedInstance()) << "the texts are loaded";
        EXPECT_EQ(ui::ResourceBundle::GetSharedInstance().loaded_locale(), "en-US");
        ExitWithResult();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BrowserStartupStagesTest, AnApplicationThatExitsFromTheMainLoopHearsQuitOnceWithoutAsking) {
  EXPECT_EXIT(
      {
        // Started before the main loop runs, by a script that ran once Node's loop had no work:
        // the main process lives on, and the timer runs inside the main loop.
        EXPECT_EQ(RunApplication("setImmediate(() => setTimeout(() => process.exit(3), 20));\n"),
                  3);
        const Trace tail(std::find(trace_.begin(), trace_.end(), "pre-main-loop"), trace_.end());
        EXPECT_EQ(tail, (Trace{"pre-main-loop", "quit", "download-managers (script alive)",
                               "utility-processes", "sessions (script gone)",
                               "extension-clients-deleted"}))
            << "quit without before-quit or will-quit, while the script still runs";
        ExitWithResult();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BrowserStartupStagesTest, TheDebuggingPipeClosingQuitsTheApplication) {
  EXPECT_EXIT(
      {
        // The timer would keep the application running for a minute.
        const int result =
            RunApplication("setTimeout(() => process.exit(9), 60000);\n",
                           {"--remote-debugging-port=9222", "--remote-debugging-pipe"});
        EXPECT_EQ(result, 0);
        EXPECT_THAT(trace_, ::testing::IsSupersetOf({"debugging-pipe", "before-quit", "will-quit",
                                                     "quit", "debugging-pipe-stopped"}));
        EXPECT_THAT(trace_, Not(::testing::Contains("debugging-endpoint")))
            << "with both switches only the pipe starts";
        ExitWithResult();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(BrowserStartupStagesTest, ExitInTheMainScriptEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        RunApplication("process.exit(5);\nconsole.error('after exit');\n");
        ExitWithResult();
      },
      ::testing::ExitedWithCode(5),
      ::testing::AllOf(Not(HasSubstr("after exit")), Not(HasSubstr("stage: pre-threads"))));
}

TEST_F(BrowserStartupStagesTest, AThrowingMainScriptEndsWithCodeOneAndTheMessage) {
  EXPECT_EXIT(
      {
        RunApplication("throw new Error('the application broke');\n");
        ExitWithResult();
      },
      ::testing::ExitedWithCode(1),
      ::testing::AllOf(HasSubstr("Error: the application broke"),
                       Not(HasSubstr("stage: pre-threads"))));
}

TEST_F(BrowserStartupStagesTest, WithoutAnApplicationStartUpEndsWithTheReason) {
  EXPECT_EXIT(
      {
        EXPECT_EQ(RunMainProcess({"/nonexistent/application"}), kExitCodeNoApplication);
        EXPECT_THAT(trace_, Not(::testing::Contains("pre-main-loop")));
        ExitWithResult();
      },
      ::testing::ExitedWithCode(0), HasSubstr("\"/nonexistent/application\" does not exist"));
}

// The exit code's handover needs no script: the stages are driven directly.
TEST(BrowserStartupStagesExitCodeTest, TheExitCodeIsTakenOnlyOnceTheLoopIsAboutToRun) {
  base::SingleThreadTaskExecutor executor;
  const base::CommandLine command_line(base::CommandLine::StringVector{"brindlex"});
  auto owned = std::make_unique<BrowserStartupStages>();
  BrowserStartupStages* stages = owned.get();
  content::BrowserMainLoop main_loop(content::MainFunctionParams(command_line), std::move(owned));
  EXPECT_EQ(BrowserStartupStages::StartupStagesGet(), stages);

  main_loop.SetResultCode(2);
  EXPECT_FALSE(stages->StartupSetExitCode(4));
  EXPECT_EQ(stages->StartupExitCode(), 0);
  EXPECT_EQ(main_loop.GetResultCode(), 2) << "untouched before the loop is prepared";

  base::RunLoop run_loop;
  stages->StartupWillRunMainLoop(&run_loop);
  EXPECT_EQ(stages->StartupExitCode(), 0);
  EXPECT_TRUE(stages->lifecycle_controller()->has_quit_closure());
  EXPECT_TRUE(stages->StartupSetExitCode(4));
  EXPECT_EQ(stages->StartupExitCode(), 4);
  EXPECT_EQ(main_loop.GetResultCode(), 4);

  stages->StartupWillRunMainLoop(&run_loop);
  EXPECT_EQ(stages->StartupExitCode(), 0) << "preparing the loop again resets the code";
}

// The toolkit's delegate: made by the executable's factory when the toolkit is ready, once, and
// gone with the views layer after the threads stopped.
TEST(BrowserStartupStagesToolkitTest, TheToolkitDelegateLivesFromToolkitReadyToTheEnd) {
  class CountingDelegate : public views::ViewsDelegate {};
  static int made = 0;
  SetToolkitDelegateFactory(+[]() -> std::unique_ptr<views::ViewsDelegate> {
    ++made;
    return std::make_unique<CountingDelegate>();
  });
  {
    BrowserStartupStages stages;
    EXPECT_FALSE(views::ViewsDelegate::GetInstance());
    stages.StartupToolkitReady();
    stages.StartupToolkitReady();
    EXPECT_TRUE(views::ViewsDelegate::GetInstance());
    EXPECT_EQ(made, 1);
    stages.StartupAfterThreadsStopped();
    EXPECT_FALSE(views::ViewsDelegate::GetInstance());
  }
  SetToolkitDelegateFactory(nullptr);
}

TEST(PlatformLocaleTest, LocalesBecomeLanguageTags) {
  EXPECT_EQ(ApplicationLocaleFor("de_CH.UTF-8@euro", "fr"), "de-CH");
  EXPECT_EQ(ApplicationLocaleFor("", "fr-FR"), "fr-FR");
  EXPECT_EQ(ApplicationLocaleFor("C", "fr-FR"), "fr-FR");
  // The locale names files of texts later: nothing else gets through.
  for (const char* refused : {"../../etc/passwd", "de/CH", "-de", "de_", "a b", "de\ntr",
                              "abcdefghijklmnopqrstuvwxyzabcdefghijkl"}) {
    EXPECT_EQ(ApplicationLocaleFor(refused, "fr-FR"), "fr-FR") << refused;
  }
}

}  // namespace
}  // namespace brindlex
