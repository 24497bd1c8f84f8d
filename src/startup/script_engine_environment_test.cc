/*
 * Covers the plain helpers for flags and worker counts, the tracing controller against the
 * process-wide trace log, and whole environments from construction to destruction. The first two
 * groups run in the test process itself. A test that builds an environment does so inside
 * EXPECT_EXIT: the child calls PrepareProcess(), makes a task executor and then the environment,
 * checks its expectations, and leaves through ExitWithResult(), whose exit code carries the
 * verdict to the parent. The executor has to come first, since the environment takes the current
 * default task runner while it is built.
 */
#include "src/startup/script_engine_environment.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/trace_log.h"
#include "gtest/gtest.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/startup/script_tracing_controller.h"

namespace brindlex {
namespace {

// The defaults begin with a space, so they can follow the switch's value directly: --expose-gc
// becomes "--expose-gc --no-track-detached-contexts". An empty value leaves the defaults with that
// leading space.
TEST(ScriptEngineFlagsTest, TheDefaultFlagsAreAlwaysAppended) {
  EXPECT_EQ(EngineFlagsFor(""), std::string(kDefaultEngineFlags));
  EXPECT_EQ(EngineFlagsFor("--expose-gc"), "--expose-gc" + std::string(kDefaultEngineFlags));
}

// A count of 0 is raised to the minimum of 3, 6 lies within the bounds and passes unchanged, and
// 64 is cut to 8.
TEST(ScriptEngineFlagsTest, WorkerCountStaysWithinItsBounds) {
  struct Case {
    unsigned processors;
    int workers;
  } cases[] = {{0, 3}, {1, 3}, {3, 3}, {6, 6}, {8, 8}, {64, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processors);
    EXPECT_EQ(PlatformWorkerCountFor(c.processors), c.workers);
  }
}

// What an observer of the trace state hears.
class JournalTraceObserver : public v8::TracingController::TraceStateObserver {
 public:
  void OnTraceEnabled() override { journal.push_back("enabled"); }
  void OnTraceDisabled() override { journal.push_back("disabled"); }
  std::vector<std::string> journal;
};

// One observer joins before tracing starts and hears both changes; the other joins while tracing
// is on, hears of it at once, and leaves before the stop. The second round of enabling and
// disabling happens with both removed, so a journal that grew would show a removal that did not
// take effect.
TEST(ScriptTracingControllerTest, ObserversHearTheTraceState) {
  base::trace_event::TraceLog* log = base::trace_event::TraceLog::GetInstance();
  const base::trace_event::TraceConfig config;
  ScriptTracingController controller;
  JournalTraceObserver before;
  controller.AddTraceStateObserver(&before);
  ASSERT_TRUE(log->SetEnabled(config));
  JournalTraceObserver during;
  controller.AddTraceStateObserver(&during);
  EXPECT_EQ(during.journal, std::vector<std::string>{"enabled"}) << "told at once";
  controller.RemoveTraceStateObserver(&during);
  log->SetDisabled();
  controller.RemoveTraceStateObserver(&before);
  ASSERT_TRUE(log->SetEnabled(config));
  log->SetDisabled();
  EXPECT_EQ(before.journal, (std::vector<std::string>{"enabled", "disabled"}));
  EXPECT_EQ(during.journal, std::vector<std::string>{"enabled"});
  log->TakeEventsAsJson();
}

// The engine's events reach the trace log: a complete event as a begin and an end, with its
// arguments; a category that is off records nothing.
TEST(ScriptTracingControllerTest, EngineEventsGoToTheTraceLog) {
  base::trace_event::TraceLog* log = base::trace_event::TraceLog::GetInstance();
  ScriptTracingController controller;
  std::string error;
  ASSERT_TRUE(log->SetEnabled(
      *base::trace_event::TraceConfig::FromFilterAndOptions("engine_on", "", &error)));
  // The answer is a pointer to the category's flag byte, which is nonzero while the category is
  // recorded. The same pointer identifies the category in the calls below.
  const uint8_t* on = controller.GetCategoryGroupEnabled("engine_on");
  const uint8_t* off = controller.GetCategoryGroupEnabled("engine_off");
  EXPECT_TRUE(*on);
  EXPECT_FALSE(*off);
  const char* names[] = {"count", "what"};
  const uint8_t types[] = {3, 7};
  // Arguments travel as parallel arrays of names, types and 64-bit values, so the text goes in as
  // its pointer and must still be alive when the event is added.
  const uint64_t values[] = {42, reinterpret_cast<uint64_t>("text")};
  const uint64_t handle = controller.AddTraceEvent('X', on, "Compile", nullptr, 0, 0, 2, names,
                                                   types, values, nullptr, 0);
  EXPECT_NE(handle, 0u);
  // The event is added without testing the flag first, so it is the controller that has to drop
  // it.
  controller.AddTraceEvent('I', off, "Skipped", nullptr, 0, 0, 0, nullptr, nullptr, nullptr,
                           nullptr, 0);
  // The handle from AddTraceEvent() ties this call to the event begun above, and the end is looked
  // for in the JSON below.
  controller.UpdateTraceEventDuration(on, "Compile", handle);
  log->SetDisabled();
  const std::string json = log->TakeEventsAsJson();
  EXPECT_NE(json.find("\"ph\":\"B\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"ph\":\"E\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"what\":\"text\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"cat\":\"engine_on\""), std::string::npos) << json;
  EXPECT_EQ(json.find("Skipped"), std::string::npos) << json;
}

// The engine is initialised once per process, so each test that builds an environment does so in
// a child process of its own ("threadsafe" death tests re-run the binary for the one test).
class ScriptEngineEnvironmentTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // In the child: what the owner of an environment sets up before making it.
  static void PrepareProcess() {
    const char* argv[] = {"brindlex_browser_unittests"};
    // The environment's constructor reads the engine-flags switch from the process's command line,
    // so that must exist before an environment is made.
    base::CommandLine::Init(1, argv);
    // The environment initialises V8 and its platform itself, and V8 cannot be initialised twice
    // in a process, so Node's own set-up is told to leave both alone.
    std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
        {"brindlex_browser_unittests"},
        {node::ProcessInitializationFlags::kNoInitializeV8,
         node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
         node::ProcessInitializationFlags::kNoStdioInitialization,
         node::ProcessInitializationFlags::kNoDefaultSignalHandling});
    CHECK(!result->early_return());
  }

  // Ends the child: 0 when it met every expectation.
  [[noreturn]] static void ExitWithResult() {
    // _exit() runs no exit handlers or static destructors and flushes no streams, so standard
    // error is flushed by hand.
    std::fflush(stderr);
    // A failed EXPECT in the child does not count in the parent by itself. It becomes exit code 1
    // here, which the parent's ExitedWithCode(0) turns into a failure.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
};

// Records its destruction, for the order of exit cleanup.
class RecordedCleanup : public ExitCleanupObject {
 public:
  RecordedCleanup(int id, std::vector<int>* destroyed) : id_(id), destroyed_(destroyed) {}
  ~RecordedCleanup() override { destroyed_->push_back(id_); }

 private:
  const int id_;
  // Not owned. The destructor writes to the vector, so it must outlive this object.
  std::vector<int>* const destroyed_;
};

// The loop is the test's own so that it can be closed afterwards: uv_loop_close() answers nonzero
// while a handle is still open, which would mean that the destructor returned before the platform
// had released its handles. The inner block ends the environment before that check, and the handle
// scope, declared later, closes before the isolate is disposed of.
TEST_F(ScriptEngineEnvironmentTest, LivesFromConstructionToDestruction) {
  EXPECT_EXIT(
      {
        PrepareProcess();
        base::SingleThreadTaskExecutor executor;
        uv_loop_t loop;
        uv_loop_init(&loop);
        {
          ScriptEngineEnvironment environment(&loop, /*install_hook=*/false);
          EXPECT_EQ(CurrentScriptIsolate(), environment.isolate());
          EXPECT_EQ(v8::Isolate::GetCurrent(), environment.isolate()) << "entered";
          EXPECT_TRUE(v8::Locker::IsLocked(environment.isolate()));
          v8::HandleScope scope(environment.isolate());
          EXPECT_EQ(environment.isolate()->GetCurrentContext(), environment.context());
        }
        EXPECT_EQ(uv_loop_close(&loop), 0) << "the platform let go of the loop";
        ExitWithResult();
      },
      testing::ExitedWithCode(0), "");
}

// No PrepareProcess() is needed, because the check on the null isolate ends the child before the
// engine is touched.
TEST_F(ScriptEngineEnvironmentTest, NoIsolateOutsideAnEnvironment) {
  EXPECT_DEATH(CurrentScriptIsolate(), "no script engine environment");
}

// The objects are made with new and no pointer is kept: they register themselves for exit cleanup,
// and EndLoop() destroys them. Made as 1, 2, 3, they must go as 3, 2, 1.
TEST_F(ScriptEngineEnvironmentTest, EndingTheLoopDestroysExitCleanupObjectsNewestFirst) {
  EXPECT_EXIT(
      {
        PrepareProcess();
        base::SingleThreadTaskExecutor executor;
        {
          ScriptEngineEnvironment environment(uv_default_loop(), /*install_hook=*/false);
          std::vector<int> destroyed;
          for (int id = 1; id <= 3; ++id)
            new RecordedCleanup(id, &destroyed);
          environment.EndLoop();
          EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
          EXPECT_EQ(GetExitCleanupObjectCountForTesting(), 0u);
        }
        ExitWithResult();
      },
      testing::ExitedWithCode(0), "");
}

// The first task resolves the promise, which only queues the script's reaction as a microtask. The
// observer set by AttachNode() then opens and closes a callback scope, and closing it runs the
// reaction, so the second task finds the global already set. Both tasks are posted before the loop
// runs, which leaves nothing but the observer between them. At the end, EndLoop() removes the
// observer before the Node environment is freed, and the isolate data goes after the environment
// that uses it.
TEST_F(ScriptEngineEnvironmentTest, APromiseSettledByATaskReactsBeforeTheNextTask) {
  EXPECT_EXIT(
      {
        PrepareProcess();
        base::SingleThreadTaskExecutor executor;
        {
          ScriptEngineEnvironment environment(uv_default_loop(), /*install_hook=*/false);
          v8::Isolate* isolate = environment.isolate();
          v8::HandleScope scope(isolate);
          node::IsolateData* isolate_data =
              node::CreateIsolateData(isolate, uv_default_loop(), environment.platform(),
                                      environment.array_buffer_allocator());
          node::Environment* env =
              node::CreateEnvironment(isolate_data, environment.context(), {"test"}, {});
          node::SetIsolateUpForNode(isolate);
          environment.AttachNode();

          v8::Local<v8::Promise::Resolver> resolver =
              v8::Promise::Resolver::New(environment.context()).ToLocalChecked();
          v8::Global<v8::Promise::Resolver> held(isolate, resolver);
          v8::Local<v8::Context> context = environment.context();
          context->Global()
              ->Set(context, v8::String::NewFromUtf8Literal(isolate, "settled"),
                    resolver->GetPromise())
              .Check();
          v8::Script::Compile(context,
                              v8::String::NewFromUtf8Literal(
                                  isolate, "settled.then(() => { globalThis.reacted = 1; })"))
              .ToLocalChecked()
              ->Run(context)
              .ToLocalChecked();
          bool reacted_before_next_task = false;
          executor.task_runner()->PostTask(
              FROM_HERE, base::BindOnce(
                             [](v8::Isolate* isolate, v8::Global<v8::Promise::Resolver>* held) {
                               // The pointer leads to a local of the test body. It is still valid
                               // because RunUntilIdle() runs both tasks before that local is
                               // reset.
                               v8::HandleScope scope(isolate);
                               held->Get(isolate)
                                   ->Resolve(isolate->GetCurrentContext(), v8::Undefined(isolate))
                                   .Check();
                             },
                             isolate, &held));
          executor.task_runner()->PostTask(
              FROM_HERE, base::BindOnce(
                             [](v8::Isolate* isolate, bool* reacted) {
                               // If the reaction has not run, reading the missing property gives
                               // undefined, not an empty handle, so the test fails on its
                               // expectation and not on ToLocalChecked().
                               v8::HandleScope scope(isolate);
                               v8::Local<v8::Context> context = isolate->GetCurrentContext();
                               *reacted = context->Global()
                                              ->Get(context, v8::String::NewFromUtf8Literal(
                                                                 isolate, "reacted"))
                                              .ToLocalChecked()
                                              ->IsNumber();
                             },
                             isolate, &reacted_before_next_task));
          base::RunLoop().RunUntilIdle();
          EXPECT_TRUE(reacted_before_next_task);
          environment.EndLoop();
          held.Reset();
          node::FreeEnvironment(env);
          node::FreeIsolateData(isolate_data);
        }
        ExitWithResult();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brindlex
