/*
 * Tests built-in script calls, process warnings and trash moves against a real Node environment,
 * thread pool and file system. The first fixture starts an environment and collects logged errors,
 * so a test can tell a quiet failure from a logged one. The second needs no script engine: it
 * gives the test thread a task runner, points the trash into a temporary folder and waits in a run
 * loop for each answer. Its test depends on order, as it removes the pool halfway to reach the
 * refusal path.
 */
#include "src/startup/script_runtime_utilities.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread_pool.h"
#include "engine/base/xdg_util.h"
#include "src/startup/builtin_scripts.h"
#include "src/startup/testing/node_environment_test.h"

namespace brindlex {
namespace {

// The log handler is a plain function without a context argument, so the collected lines live in a
// static list that outlasts each test.
std::vector<std::string>& LoggedErrors() {
  static std::vector<std::string> errors;
  return errors;
}

bool CollectErrors(base::logging::LogSeverity severity,
                   const char*,
                   int,
                   size_t message_start,
                   const std::string& line) {
  // Only errors are kept, and message_start cuts off the log prefix so that tests can compare the
  // text from its first character.
  if (severity == base::logging::LOGGING_ERROR)
    LoggedErrors().push_back(line.substr(message_start));
  return true;
}

class ScriptRuntimeUtilitiesTest : public testing::NodeEnvironmentTest {
 protected:
  void SetUp() override {
    NodeEnvironmentTest::SetUp();
    StartEnvironment(NodeIntegration::Create(NodeIntegrationKind::kMain), {"brindlex"},
                     /*start_polling=*/false);
    // Clears what an earlier test in the same process left behind. The handler is installed only
    // after the environment has started, so errors logged during startup are not counted.
    LoggedErrors().clear();
    base::logging::SetLogMessageHandler(&CollectErrors);
  }
  void TearDown() override {
    base::logging::SetLogMessageHandler(nullptr);
    NodeEnvironmentTest::TearDown();
  }

  v8::Local<v8::String> String(std::string_view text) {
    return v8_helpers::StringToV8(isolate_, text);
  }
};

TEST_F(ScriptRuntimeUtilitiesTest, CompileAndCallBuiltinNeverThrowsAtItsCaller) {
  v8::HandleScope scope(isolate_);
  // Would catch an exception that escapes any of the three calls below; the last line of the test
  // checks that none did.
  v8::TryCatch outer(isolate_);
  v8::Local<v8::Value> process = RunScript("process");
  // The preload script asks nothing of its require.
  v8::Local<v8::Value> require = v8::Undefined(isolate_);
  // A script that runs: its result.
  EXPECT_FALSE(CompileAndCallBuiltin(context(), kNodePreloadScriptId,
                                     {String("process"), String("require")}, {process, require},
                                     environment_->env())
                   .IsEmpty());
  EXPECT_TRUE(LoggedErrors().empty());

  // Not built in: empty, quietly.
  EXPECT_TRUE(
      CompileAndCallBuiltin(context(), "brindlex/no/such", {}, {}, environment_->env()).IsEmpty());
  EXPECT_TRUE(LoggedErrors().empty());

  // A script that throws: empty, with the failure logged.
  EXPECT_TRUE(
      CompileAndCallBuiltin(context(), kNodePreloadScriptId, {String("process"), String("require")},
                            {v8::Undefined(isolate_), v8::Undefined(isolate_)}, environment_->env())
          .IsEmpty());
  // With undefined in place of the process object the same script throws a TypeError, which must
  // produce exactly one log line.
  ASSERT_EQ(LoggedErrors().size(), 1u);
  EXPECT_EQ(
      LoggedErrors()[0].rfind(
          std::string(kBuiltinScriptFailedLeadIn) + std::string(kNodePreloadScriptId) + " - ", 0),
      0u)
      << LoggedErrors()[0];
  EXPECT_NE(LoggedErrors()[0].find("TypeError"), std::string::npos) << LoggedErrors()[0];
  EXPECT_FALSE(outer.HasCaught());
}

TEST_F(ScriptRuntimeUtilitiesTest, WarningsReachTheProcessObject) {
  RunScript(
      "globalThis.warnings = [];"
      "process.on('warning', (w) => warnings.push(w.name + '|' + w.message));");
  {
    v8::HandleScope scope(isolate_);
    // Node emits the warning event on a later tick. Closing this scope runs the tick queue, so the
    // listener has been called by the time the list is read.
    node::CallbackScope callback_scope(isolate_, v8::Object::New(isolate_), {0, 0});
    EmitProcessWarning(context(), "by context", "first");
    EmitProcessWarning(environment_->env(), "by environment", "second");
    EmitProcessWarning(static_cast<node::Environment*>(nullptr), "nowhere", "third");
  }
  // The type argument becomes the warning's name, so it stands before the bar. The third call
  // passed a null environment and leaves no entry.
  EXPECT_EQ(RunScriptToString("warnings.join()"), "first|by context,second|by environment");

  // Without a callable warning method nothing happens, and nothing is thrown.
  RunScript("globalThis.saved = process.emitWarning; process.emitWarning = 5;");
  {
    v8::HandleScope scope(isolate_);
    v8::TryCatch try_catch(isolate_);
    EmitProcessWarning(context(), "dropped", "fourth");
    EXPECT_FALSE(try_catch.HasCaught());
  }
  // Puts the real method back; the count is still 2, so the warning sent while the method was a
  // number was not delivered later.
  RunScript("process.emitWarning = saved;");
  EXPECT_EQ(RunScriptToString("warnings.length"), "2");
}

// The trash role from a script thread: the move runs on the pool, the answer comes back here.
class MoveToTrashAsyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // Redirects the trash into the temporary folder, so the test does not touch the user's own.
    // The override is optional because its value is known only once the folder exists.
    data_home_.emplace(base::kXdgDataHomeVariable, temp_dir_.GetPath().Append("data").value());
  }

  struct Outcome {
    bool success = false;
    std::string error;
    bool on_calling_thread = false;
  };
  Outcome Move(const base::FilePath& path) {
    // Stays empty until the callback runs, which lets the check before the run loop detect an
    // answer given too early.
    std::optional<Outcome> outcome;
    base::RunLoop run_loop;
    MoveToTrashAsync(
        path,
        base::BindOnce(
            [](std::optional<Outcome>* outcome, base::RunLoop* run_loop,
               base::SingleThreadTaskExecutor* executor, bool success, const std::string& error) {
              *outcome =
                  Outcome{success, error, executor->task_runner()->RunsTasksInCurrentSequence()};
              run_loop->Quit();
            },
            &outcome, &run_loop, &executor_));
    EXPECT_FALSE(outcome) << "answered before the calling sequence ran";
    // Runs the posted reply on this thread and returns once the callback quits the loop.
    run_loop.Run();
    return outcome.value_or(Outcome{});
  }

  // Declared first, so it exists before the other members and outlives them; it supplies the
  // default task runner that MoveToTrashAsync asks for.
  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir temp_dir_;
  std::optional<base::ScopedEnvironmentVariableOverride> data_home_;
};

TEST_F(MoveToTrashAsyncTest, MovesOnThePoolAndAnswersHere) {
  base::ThreadPoolInstance::Create("MoveToTrashAsyncTest");
  base::ThreadPoolInstance::Get()->Start();
  const base::FilePath file = temp_dir_.GetPath().Append("old.txt");
  ASSERT_TRUE(base::WriteFile(file, "x"));
  Outcome moved = Move(file);
  EXPECT_TRUE(moved.success) << moved.error;
  EXPECT_EQ(moved.error, "");
  EXPECT_TRUE(moved.on_calling_thread);
  EXPECT_FALSE(base::PathExists(file));
  EXPECT_TRUE(base::PathExists(temp_dir_.GetPath().Append("data/Trash/files/old.txt")));

  // The first move took the file away, so the same path now exercises the platform's failure and
  // its error text.
  Outcome missing = Move(file);
  EXPECT_FALSE(missing.success);
  EXPECT_EQ(missing.error, "The path does not exist");
  EXPECT_TRUE(missing.on_calling_thread);
  // With no pool instance, MoveToTrashAsync skips posting to a worker and replies with the refusal
  // text.
  base::ThreadPoolInstance::Set(nullptr);

  // Without a pool the answer is a failure, still here.
  ASSERT_TRUE(base::WriteFile(file, "y"));
  Outcome refused = Move(file);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.error, kTrashTaskRefusedError);
  // The refused move must leave the file where it was.
  EXPECT_TRUE(base::PathExists(file));
}

}  // namespace
}  // namespace brindlex
