/*
 * Checks the controller's quit, exit, shutdown, launch and ready-promise behaviour, largely by
 * comparing ordered traces. Fake windows and a recording observer append to one shared list of
 * strings, so the order of window requests, notifications and the quit closure is itself under
 * test. The windows enter the open-window list by themselves, and the controller meets them there.
 * Where a posted quit closure has to arrive, the test runs the message loop before it compares.
 */
#include "src/browser/lifecycle_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/embedder_paths.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/testing/script_engine_test.h"
#include "src/browser/open_window_list.h"

namespace brindlex {
namespace {

using Trace = std::vector<std::string>;

// A window that closes when asked, or refuses.
class FakeWindow : public OpenWindow {
 public:
  FakeWindow(std::string name, bool refuses_to_close, Trace* trace)
      : name_(std::move(name)), refuses_to_close_(refuses_to_close), trace_(trace) {
    AddOpenWindow(this);
  }
  // A window closed or destroyed earlier has already left the list, so this can be its second
  // removal; a window that refused leaves the list here.
  ~FakeWindow() override { RemoveOpenWindow(this); }

  // Both outcomes happen inside the call. A refusal leaves the window in the list with `closed_`
  // false, so a later quit asks it again; an agreement takes it out, so a later quit does not.
  void CloseWindow() override {
    trace_->push_back("close " + name_);
    if (refuses_to_close_) {
      ReportWindowCloseCancelled(this);
      return;
    }
    // Set before the removal, so whatever the list runs while it removes the window already finds
    // it closed.
    closed_ = true;
    RemoveOpenWindow(this);
  }
  // Pays no heed to `refuses_to_close_`: destruction cannot be refused, which the exit row shows
  // with a refusing w1. The different word in the trace tells it from a close request.
  void DestroyWindow() override {
    trace_->push_back("destroy " + name_);
    closed_ = true;
    RemoveOpenWindow(this);
  }
  bool IsWindowClosed() const override { return closed_; }
  bool IsWindowVisible() const override { return visible_; }
  void FocusWindow(bool focus) override { trace_->push_back("focus " + name_); }

  void set_visible(bool visible) { visible_ = visible; }

 private:
  const std::string name_;
  const bool refuses_to_close_;
  Trace* const trace_;
  bool closed_ = false;
  bool visible_ = true;
};

class RecordingObserver : public LifecycleObserver {
 public:
  RecordingObserver(Trace* trace, bool prevent_before_quit, bool prevent_will_quit)
      : trace_(trace),
        prevent_before_quit_(prevent_before_quit),
        prevent_will_quit_(prevent_will_quit) {}

  // The flag is or-ed in, not assigned, so an observer that does not prevent leaves another's
  // prevention standing: true |= false stays true.
  void OnBeforeQuit(bool* prevent_default) override {
    trace_->push_back("before-quit");
    *prevent_default |= prevent_before_quit_;
  }
  void OnWillQuit(bool* prevent_default) override {
    trace_->push_back("will-quit");
    *prevent_default |= prevent_will_quit_;
  }
  void OnAllWindowsClosed() override { trace_->push_back("all-windows-closed"); }
  void OnQuit() override { trace_->push_back("quit"); }
  void OnWillFinishLaunching() override { trace_->push_back("will-finish-launching"); }
  void OnFinishLaunching(base::Value::Dict launch_info) override {
    trace_->push_back("finish-launching");
  }
  void OnPreMainMessageLoopRun() override { trace_->push_back("pre-main-loop"); }
  void OnPreCreateThreads() override { trace_->push_back("pre-threads"); }

 private:
  Trace* const trace_;
  const bool prevent_before_quit_;
  const bool prevent_will_quit_;
};

enum class Action {
  kQuit,
  kExit4,
  kShutdown,
  // The user closes every window one by one, outside any quit.
  kUserClosesWindows,
};

struct State {
  bool quitting;
  bool exiting;
  bool shut_down;
};

class LifecycleControllerTest : public ::testing::Test {
 protected:
  // Gives the test's thread the default task runner that the quit closure is posted to and that
  // RunLoop drains. As a fixture member it outlives the controllers, which are locals of the
  // tests.
  base::SingleThreadTaskExecutor executor_;
};

// Runs each row on a fresh controller. In the row where w1 refuses, the first quit closes w0 and
// is ended by w1's refusal; the second sends before-quit again and asks w1 alone, since w0 has
// left the list. No will-quit appears, and the three flags are back to false.
TEST_F(LifecycleControllerTest, QuitAndExitFollowTheStateMachine) {
  struct Case {
    const char* name;
    std::vector<bool> windows;  // per window: refuses to close
    bool prevent_before_quit;
    bool prevent_will_quit;
    std::vector<Action> actions;
    Trace trace;
    State state;
  } cases[] = {
      {"quit with no window",
       {},
       false,
       false,
       {Action::kQuit},
       {"before-quit", "will-quit", "quit", "quit-closure"},
       {true, false, true}},
      {"before-quit prevented, twice",
       {},
       true,
       false,
       {Action::kQuit, Action::kQuit},
       {"before-quit", "before-quit"},
       {false, false, false}},
      {"windows close first",
       {false, false},
       false,
       false,
       {Action::kQuit},
       {"before-quit", "close w0", "close w1", "will-quit", "quit", "quit-closure"},
       {true, false, true}},
      {"a window refuses; the next quit asks again",
       {false, true},
       false,
       false,
       {Action::kQuit, Action::kQuit},
       {"before-quit", "close w0", "close w1", "before-quit", "close w1"},
       {false, false, false}},
      {"will-quit prevented, twice",
       {},
       false,
       true,
       {Action::kQuit, Action::kQuit},
       {"before-quit", "will-quit", "before-quit", "will-quit"},
       {false, false, false}},
      {"exit destroys windows without asking anyone",
       {false, true},
       true,
       true,
       {Action::kExit4},
       {"destroy w0", "destroy w1", "quit", "quit-closure"},
       {true, true, true}},
      {"exit without windows",
       {},
       false,
       false,
       {Action::kExit4},
       {"quit", "quit-closure"},
       {true, true, true}},
      {"shut down once",
       {},
       false,
       false,
       {Action::kQuit, Action::kShutdown, Action::kQuit, Action::kExit4},
       {"before-quit", "will-quit", "quit", "quit-closure"},
       {true, false, true}},
      {"all windows closed outside a quit only tells",
       {false, false},
       false,
       false,
       {Action::kUserClosesWindows},
       {"close w0", "close w1", "all-windows-closed"},
       {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    std::vector<int> offered_codes;
    // Accepts the code by returning true, so an exit goes on to shutdown instead of ending the
    // process. The vector is bound by raw pointer and is declared before the controller, so it
    // outlives the callback.
    LifecycleController controller(base::BindRepeating(
        [](std::vector<int>* codes, int code) {
          codes->push_back(code);
          return true;
        },
        &offered_codes));
    RecordingObserver observer(&trace, c.prevent_before_quit, c.prevent_will_quit);
    controller.AddObserver(&observer);
    controller.LifecycleSetQuitClosure(
        base::BindOnce([](Trace* trace) { trace->push_back("quit-closure"); }, &trace));
    // Declared after the controller, so the windows are destroyed first; one that refused leaves
    // the list while the controller still exists.
    std::vector<std::unique_ptr<FakeWindow>> windows;
    for (bool refuses : c.windows) {
      windows.push_back(
          std::make_unique<FakeWindow>("w" + std::to_string(windows.size()), refuses, &trace));
    }

    for (Action action : c.actions) {
      switch (action) {
        case Action::kQuit:
          controller.LifecycleQuit();
          break;
        case Action::kExit4:
          controller.LifecycleExit(4);
          break;
        case Action::kShutdown:
          controller.LifecycleShutdown();
          break;
        case Action::kUserClosesWindows:
          for (auto& window : windows)
            window->CloseWindow();
          break;
      }
    }
    // The quit closure is posted, never run inside the notification.
    base::RunLoop().RunUntilIdle();

    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(controller.is_quitting(), c.state.quitting);
    EXPECT_EQ(controller.is_exiting(), c.state.exiting);
    EXPECT_EQ(controller.is_shut_down(), c.state.shut_down);
    // A row with one exit expects {4}, a row without one an empty vector. The exit after shutdown
    // in "shut down once" counts too: its code is offered although nothing more is notified and
    // exiting stays false.
    const size_t exits = std::count(c.actions.begin(), c.actions.end(), Action::kExit4);
    EXPECT_EQ(offered_codes, std::vector<int>(exits, 4)) << "every exit offers its code";
    controller.RemoveObserver(&observer);
  }
}

TEST_F(LifecycleControllerTest, AQuitClosureThatArrivesAfterShutdownRunsAtOnce) {
  LifecycleController controller({});
  controller.LifecycleShutdown();
  bool ran = false;
  controller.LifecycleSetQuitClosure(base::BindOnce([](bool* ran) { *ran = true; }, &ran));
  EXPECT_FALSE(ran) << "posted, not run inside the call";
  EXPECT_FALSE(controller.has_quit_closure());
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(ran);
}

TEST_F(LifecycleControllerTest, ExitBeforeTheMainLoopTakesCodesEndsTheProcessWithTheCode) {
  // The threadsafe style starts the test binary afresh for the child process instead of carrying
  // on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in the child process. A false answer to the offer must end it inside
  // LifecycleExit with status 5; if the call returned, the line written to stderr would fail the
  // second matcher.
  EXPECT_EXIT(
      {
        Trace trace;
        LifecycleController controller(base::BindRepeating([](int) { return false; }));
        RecordingObserver observer(&trace, false, false);
        controller.AddObserver(&observer);
        controller.LifecycleExit(5);
        std::fputs("still running\n", stderr);
      },
      ::testing::ExitedWithCode(5), ::testing::Not(::testing::HasSubstr("still running")));
}

TEST_F(LifecycleControllerTest, LaunchingNotifiesAndMakesTheUserDataFolder) {
  base::ScopedTempDir temp_dir;
  ASSERT_TRUE(temp_dir.CreateUniqueTempDir());
  // Two levels that do not exist yet. With `create` false the override does not make them either,
  // so the folder found at the end comes from launching.
  const base::FilePath user_data = temp_dir.GetPath().Append("user").Append("data");
  ASSERT_TRUE(base::PathService::OverrideAndCreateIfNeeded(content::DIR_USER_DATA, user_data,
                                                           /*is_absolute=*/true,
                                                           /*create=*/false));
  Trace trace;
  LifecycleController controller({});
  RecordingObserver observer(&trace, false, false);
  controller.AddObserver(&observer);
  controller.LifecyclePreThreadsNotify();
  controller.LifecycleWillFinishLaunching();
  EXPECT_FALSE(controller.is_ready());
  controller.LifecycleFinishLaunching(base::Value::Dict());
  controller.LifecyclePreMainLoopNotify();
  EXPECT_TRUE(controller.is_ready());
  EXPECT_TRUE(base::DirectoryExists(user_data));
  EXPECT_EQ(trace,
            (Trace{"pre-threads", "will-finish-launching", "finish-launching", "pre-main-loop"}));
  controller.RemoveObserver(&observer);
  // The override is process-wide; without this a later test in the same process would get a path
  // inside the deleted temporary folder.
  base::PathService::RemoveOverrideForTesting(content::DIR_USER_DATA);
}

TEST_F(LifecycleControllerTest, TheFirstVisibleWindowGetsTheFocus) {
  Trace trace;
  LifecycleController controller({});
  // Created first, so it is in the list ahead of the others and has to be passed over; `second`,
  // also visible, must get nothing.
  FakeWindow hidden("hidden", false, &trace);
  hidden.set_visible(false);
  FakeWindow first("first", false, &trace);
  FakeWindow second("second", false, &trace);
  controller.LifecycleFocusFirstVisibleWindow();
  EXPECT_EQ(trace, Trace{"focus first"});
}

TEST_F(LifecycleControllerTest, NameAndVersionOverridesFallBackToThePlatforms) {
  LifecycleController controller({});
  const std::string platform_name = controller.LifecycleGetName();
  const std::string platform_version = controller.LifecycleGetVersion();
  controller.LifecycleSetName("Tally Sheet");
  controller.LifecycleSetVersion("2.5.1");
  EXPECT_EQ(controller.LifecycleGetName(), "Tally Sheet");
  EXPECT_EQ(controller.LifecycleGetVersion(), "2.5.1");
  controller.LifecycleSetName("");
  controller.LifecycleSetVersion("");
  EXPECT_EQ(controller.LifecycleGetName(), platform_name);
  EXPECT_EQ(controller.LifecycleGetVersion(), platform_version);
  EXPECT_FALSE(platform_name.empty());
}

class LifecycleReadyPromiseTest : public testing::ScriptEngineTest {};

TEST_F(LifecycleReadyPromiseTest, EveryCallerGetsTheSamePromiseResolvedAtLaunch) {
  LifecycleController controller({});
  v8::Local<v8::Promise> pending = controller.LifecycleWhenReady(isolate());
  EXPECT_EQ(pending->State(), v8::Promise::kPending);
  controller.LifecycleFinishLaunching(base::Value::Dict());
  EXPECT_EQ(pending->State(), v8::Promise::kFulfilled);
  // Comparing the handles compares the objects they refer to, so this proves one promise, not two
  // in the same state.
  EXPECT_EQ(controller.LifecycleWhenReady(isolate()), pending);
}

TEST_F(LifecycleReadyPromiseTest, AfterLaunchThePromiseIsResolvedAtOnce) {
  LifecycleController controller({});
  controller.LifecycleFinishLaunching(base::Value::Dict());
  EXPECT_EQ(controller.LifecycleWhenReady(isolate())->State(), v8::Promise::kFulfilled);
}

}  // namespace
}  // namespace brindlex
