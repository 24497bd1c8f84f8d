// The script engine for unit tests: one platform per test process, one isolate per test.
//
// A folder's test binary uses these by linking the test main, which installs the environment:
//
//   brindlex_folder_library(brindlex_api DEPS ... TEST_DEPS engine_v8_test_main OWN_TEST_MAIN)
//
// (or by installing V8TestEnvironment in a main of its own), and derives its fixtures from V8Test:
//
//   class ThingTest : public v8_helpers::testing::V8Test {};
//   TEST_F(ThingTest, Works) {
//     EXPECT_TRUE(RunScript("1 + 1")->StrictEquals(v8::Integer::New(isolate(), 2)));
//     EXPECT_EQ(RunScriptExpectingException("null.x"), "TypeError: Cannot read ...");
//   }
//
// The environment initialises Node's per-process state (without its V8 and platform set-up),
// makes Node's multi-isolate platform, and initialises V8 on it with --expose-gc, so that
// scripts can call gc() and tests can collect garbage. The test main also sets up the process's
// base::CommandLine from argv (a test process is therefore a main process, as far as the process
// role queries go) and picks the "threadsafe" death-test style, because the platform's worker
// threads make forking unsafe.
//
// Each V8Test runs on a fresh isolate made by node::NewIsolate (Node's isolate settings, explicit
// microtask policy), under a v8::Locker held for the whole test (once any thread used a locker,
// the engine insists on one at every entry, and the main process's isolate lock is one), with a
// handle scope and an
// entered context. The test thread has a base::SingleThreadTaskExecutor whose runner is also the
// isolate's PerIsolateData task runner. TearDown runs the posted tasks, lets go of the context,
// collects all garbage (so wrappers and holders of the test are freed) and disposes the isolate.
#ifndef ENGINE_V8_TESTING_V8_TEST_ENVIRONMENT_H_
#define ENGINE_V8_TESTING_V8_TEST_ENVIRONMENT_H_

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/single_thread_task_executor.h"
#include "engine/v8/per_isolate_data.h"

namespace v8_helpers::testing {

class V8TestEnvironment : public ::testing::Environment {
 public:
  // `program` is argv[0]; Node sees no other argument.
  explicit V8TestEnvironment(std::string program);
  ~V8TestEnvironment() override;

  void SetUp() override;
  void TearDown() override;

  // The process's platform; null outside SetUp()..TearDown().
  static node::MultiIsolatePlatform* platform();

 private:
  const std::string program_;
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
};

class V8Test : public ::testing::Test {
 protected:
  V8Test();
  ~V8Test() override;

  void SetUp() override;
  void TearDown() override;

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const;
  PerIsolateData* per_isolate_data() const { return per_isolate_data_.get(); }
  const std::shared_ptr<base::SingleThreadTaskRunner>& task_runner() const;

  // Compiles and runs `source` in the test's context. On an exception the test fails and the
  // result is empty.
  v8::Local<v8::Value> RunScript(std::string_view source);
  // Runs `source`, which must throw; answers the exception as the script would print it
  // ("TypeError: message"). The test fails when nothing is thrown.
  std::string RunScriptExpectingException(std::string_view source);
  // Runs `source` and converts its result to UTF-8 with the script's String().
  std::string RunScriptToString(std::string_view source);

  // Makes `value` a global of the test's context.
  void SetGlobal(std::string_view name, v8::Local<v8::Value> value);

  // A full collection, weak callbacks of both passes included. Locals of the test's outer handle
  // scope keep their objects alive: make what should die inside an inner scope.
  void CollectAllGarbage();
  // Runs every task posted to the test thread's runner and the platform's tasks for the isolate,
  // then waits for the worker pool (its replies come back to the test's thread), until none is
  // left.
  void RunUntilIdle();

 private:
  uv_loop_t loop_;
  std::unique_ptr<base::SingleThreadTaskExecutor> executor_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<v8::Locker> locker_;
  // Handle scopes live on the stack only; an optional keeps this one in the fixture.
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> context_;
  std::unique_ptr<PerIsolateData> per_isolate_data_;
};

// For a death-test child that checked its results with EXPECT_*: ends the process at once with
// 0 when no expectation failed, else 1 (use ::testing::ExitedWithCode(0) in the parent). Skips
// static destructors, which would run with an isolate still alive.
[[noreturn]] void ExitWithTestResult();

}  // namespace v8_helpers::testing

#endif  // ENGINE_V8_TESTING_V8_TEST_ENVIRONMENT_H_
