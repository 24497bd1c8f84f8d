/*
 * Runs the browser main loop with recording main parts and checks the order of stages, the browser
 * threads registered at each one, and the result code. The parts append a line per stage to a
 * trace that the fixture owns, which therefore outlives them and can still take the line from
 * their destructor. The last tests go through BrowserMain instead, with a browser client installed
 * for the length of the test.
 */
#include "engine/content/browser_main_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/command_line.h"
#include "engine/base/run_loop.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"
#include "engine/base/waitable_event.h"
#include "engine/content/browser_main.h"
#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"

namespace content {
namespace {

// Each stage's name, and which browser threads were registered when it ran.
std::string Registered() {
  std::string text;
  // The leading space lets the text follow a stage name directly: "PreCreateThreads" becomes
  // "PreCreateThreads UI", and stays bare when neither thread is registered.
  if (BrowserThread::IsThreadInitialized(BrowserThread::UI))
    text += " UI";
  if (BrowserThread::IsThreadInitialized(BrowserThread::IO))
    text += " IO";
  return text;
}

// Results that a test gives the stages that answer one.
struct StageResults {
  // Any non-zero value here ends start-up, while the next two end it only when above zero.
  int pre_early_initialization = 0;
  int pre_create_threads = 0;
  int pre_main_message_loop_run = 0;
  // Written through the loop while the main message loop runs.
  std::optional<int> result_code_from_loop;
};

class RecordingParts : public BrowserMainParts {
 public:
  RecordingParts(std::vector<std::string>* trace, StageResults results)
      : trace_(trace), results_(results) {}
  // The loop deletes its parts before it drops the UI registration, so this line reads "deleted
  // UI" once the UI thread was registered, and plain "deleted" when start-up ended earlier.
  ~RecordingParts() override { Record("deleted"); }

  int PreEarlyInitialization() override {
    Record("PreEarlyInitialization");
    return results_.pre_early_initialization;
  }
  void PostEarlyInitialization() override {
    Record("PostEarlyInitialization");
    // Work posted to the pool this early waits until the threads are created.
    base::ThreadPool::PostTask(FROM_HERE,
                               base::BindOnce(&base::WaitableEvent::Signal, &early_pool_task_ran_));
  }
  void ToolkitInitialized() override { Record("ToolkitInitialized"); }
  void PreCreateMainMessageLoop() override { Record("PreCreateMainMessageLoop"); }
  int PreCreateThreads() override {
    Record("PreCreateThreads");
    EXPECT_FALSE(early_pool_task_ran_.IsSignaled()) << "the pool is not started yet";
    return results_.pre_create_threads;
  }
  void PostCreateThreads() override {
    Record("PostCreateThreads");
    // Blocks the primary thread until a pool worker has run the early task, so the test would hang
    // here if the pool were not started before this stage. The wait also keeps the event alive for
    // the task, which holds a bare pointer to it.
    early_pool_task_ran_.Wait();
  }
  int PreMainMessageLoopRun() override {
    Record("PreMainMessageLoopRun");
    return results_.pre_main_message_loop_run;
  }
  void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& run_loop) override {
    Record("WillRunMainMessageLoop");
    // The loop is quit from the IO thread, as work finishing there would.
    BrowserThread::GetTaskRunnerForThread(BrowserThread::IO)
        ->PostTask(FROM_HERE, base::BindOnce(
                                  [](base::RepeatingClosure quit, std::optional<int> code) {
                                    // Written before the quit, so that the code is in place when
                                    // the main loop returns and the result is read. Without a
                                    // code, the one from start-up stands.
                                    if (code)
                                      BrowserMainLoop::GetInstance()->SetResultCode(*code);
                                    quit.Run();
                                  },
                                  run_loop->QuitClosure(), results_.result_code_from_loop));
  }
  void PostMainMessageLoopRun() override { Record("PostMainMessageLoopRun"); }
  void PostDestroyThreads() override { Record("PostDestroyThreads"); }

 private:
  void Record(const std::string& stage) { trace_->push_back(stage + Registered()); }

  std::vector<std::string>* const trace_;
  const StageResults results_;
  base::WaitableEvent early_pool_task_ran_;
};

class BrowserMainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // MainFunctionParams is built from the process's command line, so one must exist before a test
    // runs; TearDown removes it again for the next test.
    const char* argv[] = {"engine_content_unittests"};
    base::CommandLine::Init(1, argv);
  }
  void TearDown() override { base::CommandLine::Reset(); }

  // May be called repeatedly in one test, since each loop is gone when the call returns. The trace
  // is appended to, not cleared.
  int Run(StageResults results) {
    return RunBrowserMainLoop(MainFunctionParams(*base::CommandLine::ForCurrentProcess()),
                              std::make_unique<RecordingParts>(&trace_, results));
  }

  std::vector<std::string> trace_;
};

TEST_F(BrowserMainLoopTest, RunsTheStagesInOrderAroundTheThreads) {
  EXPECT_EQ(Run({}), 0);
  // UI appears from PreCreateThreads on, because the thread is registered right after
  // PreCreateMainMessageLoop. IO is there from PostCreateThreads and gone by PostDestroyThreads,
  // as the IO thread is stopped and unregistered between the two shutdown stages.
  EXPECT_EQ(trace_, (std::vector<std::string>{
                        "PreEarlyInitialization",
                        "PostEarlyInitialization",
                        "ToolkitInitialized",
                        "PreCreateMainMessageLoop",
                        "PreCreateThreads UI",
                        "PostCreateThreads UI IO",
                        "PreMainMessageLoopRun UI IO",
                        "WillRunMainMessageLoop UI IO",
                        "PostMainMessageLoopRun UI IO",
                        "PostDestroyThreads UI",
                        "deleted UI",
                    }));
  EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::UI));
  EXPECT_EQ(BrowserMainLoop::GetInstance(), nullptr);
  EXPECT_EQ(base::ThreadPoolInstance::Get(), nullptr) << "the loop's own pool is gone";
}

// Traces how far each result lets start-up go. The 4 returns before the UI thread is registered.
// The 5 returns before any thread is made, so the shutdown call finds nothing to do and skips both
// of its stages. The 6 comes after the threads exist, so only the run is left out and both
// shutdown stages follow. The -2 is not above zero, so start-up continues and the later 0
// overwrites it.
TEST_F(BrowserMainLoopTest, StageResultsEndStartUpWhereTheyAreGiven) {
  struct Case {
    const char* name;
    StageResults results;
    int exit_code;
    std::vector<std::string> trace;
  } cases[] = {
      {"early initialisation refuses",
       {.pre_early_initialization = 4},
       4,
       {"PreEarlyInitialization", "deleted"}},
      {"pre-threads refuses: no threads, no shutdown stages",
       {.pre_create_threads = 5},
       5,
       {"PreEarlyInitialization", "PostEarlyInitialization", "ToolkitInitialized",
        "PreCreateMainMessageLoop", "PreCreateThreads UI", "deleted UI"}},
      {"pre-main-loop refuses: no loop, but the threads are torn down",
       {.pre_main_message_loop_run = 6},
       6,
       {"PreEarlyInitialization", "PostEarlyInitialization", "ToolkitInitialized",
        "PreCreateMainMessageLoop", "PreCreateThreads UI", "PostCreateThreads UI IO",
        "PreMainMessageLoopRun UI IO", "PostMainMessageLoopRun UI IO", "PostDestroyThreads UI",
        "deleted UI"}},
      {"a negative pre-threads result goes on (and pre-main-loop's 0 replaces it)",
       {.pre_create_threads = -2},
       0,
       {"PreEarlyInitialization", "PostEarlyInitialization", "ToolkitInitialized",
        "PreCreateMainMessageLoop", "PreCreateThreads UI", "PostCreateThreads UI IO",
        "PreMainMessageLoopRun UI IO", "WillRunMainMessageLoop UI IO",
        "PostMainMessageLoopRun UI IO", "PostDestroyThreads UI", "deleted UI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run appends to the shared trace, so without this the second case would still begin with the
    // first one's "PreEarlyInitialization" and "deleted".
    trace_.clear();
    EXPECT_EQ(Run(c.results), c.exit_code);
    EXPECT_EQ(trace_, c.trace);
    EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::UI));
    EXPECT_FALSE(BrowserThread::IsThreadInitialized(BrowserThread::IO));
  }
}

TEST_F(BrowserMainLoopTest, TheCodeSetWhileTheLoopRunsIsTheResult) {
  // Start-up leaves 0; the task on the IO thread then sets 3, and no shutdown step writes the code
  // again.
  EXPECT_EQ(Run({.result_code_from_loop = 3}), 3);
}

TEST_F(BrowserMainLoopTest, PartsThatDropTheRunLoopRunNoLoop) {
  class NoLoopParts : public BrowserMainParts {
   public:
    void WillRunMainMessageLoop(std::unique_ptr<base::RunLoop>& run_loop) override {
      // The loop passes its pointer by reference and skips the run when it comes back null.
      // Nothing here would quit a run loop, so the test would not end if one ran.
      run_loop.reset();
    }
  };
  EXPECT_EQ(RunBrowserMainLoop(MainFunctionParams(*base::CommandLine::ForCurrentProcess()),
                               std::make_unique<NoLoopParts>()),
            0);
}

// BrowserMain asks the installed browser client for the parts.
class PartsClient : public ContentBrowserClient {
 public:
  explicit PartsClient(std::vector<std::string>* trace) : trace_(trace) {}
  std::unique_ptr<BrowserMainParts> CreateBrowserMainParts() override {
    // A null trace stands for a client that has no parts to give.
    if (!trace_)
      return nullptr;
    return std::make_unique<RecordingParts>(trace_, StageResults{.result_code_from_loop = 8});
  }

 private:
  std::vector<std::string>* const trace_;
};

TEST_F(BrowserMainLoopTest, BrowserMainRunsTheBrowserClientsParts) {
  ContentClient content_client;
  PartsClient browser_client(&trace_);
  content_client.set_browser(&browser_client);
  SetContentClient(&content_client);
  EXPECT_EQ(BrowserMain(MainFunctionParams(*base::CommandLine::ForCurrentProcess())), 8);
  // The client is a local of this test, so the global pointer to it is cleared before it goes out
  // of scope.
  SetContentClient(nullptr);
  // An assertion that stops the test, because back() on an empty vector is undefined.
  ASSERT_FALSE(trace_.empty());
  EXPECT_EQ(trace_.back(), "deleted UI");
}

TEST_F(BrowserMainLoopTest, BrowserMainRefusesWithoutClientOrParts) {
  const MainFunctionParams params(*base::CommandLine::ForCurrentProcess());
  // Captures standard error afresh for each call, so that a message from one refusal cannot
  // satisfy the check for the next. The params are copied into each call and can be used again.
  auto run_and_say = [&params]() {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BrowserMain(params), kExitCodeNoBrowserMainParts);
    return ::testing::internal::GetCapturedStderr();
  };
  EXPECT_NE(run_and_say().find(kNoBrowserClientMessage), std::string::npos) << "no content client";

  // A content client is now installed but has no browser client set, which must give the same
  // message as having no content client.
  ContentClient content_client;
  SetContentClient(&content_client);
  EXPECT_NE(run_and_say().find(kNoBrowserClientMessage), std::string::npos) << "no browser client";

  PartsClient browser_client(nullptr);
  content_client.set_browser(&browser_client);
  // Searches for the message instead of comparing the whole text, so other output on standard
  // error does not matter.
  EXPECT_NE(run_and_say().find(kNoBrowserMainPartsMessage), std::string::npos) << "no parts";
  SetContentClient(nullptr);
}

}  // namespace
}  // namespace content
