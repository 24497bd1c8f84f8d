#include "src/bindings/shared_script_function.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/thread.h"
#include "engine/content/browser_thread.h"
#include "engine/content/content_switches.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/testing/process_role_for_testing.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

// Disposal is observed through the collector: the function is watched by a weak handle, and it
// can only be collected once the record's strong handle is disposed.
class SharedScriptFunctionTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    ASSERT_TRUE(worker_.StartAndWaitForTesting());
  }
  void TearDown() override {
    worker_.Stop();
    V8Test::TearDown();
  }

  SharedScriptFunction MakeWatchedFunction() {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Function> function =
        RunScript("(function callback() { return 1; })").As<v8::Function>();
    watched_.Reset(isolate(), function);
    watched_.SetWeak();
    return SharedScriptFunction(isolate(), function);
  }

  bool Disposed() {
    CollectAllGarbage();
    return watched_.IsEmpty();
  }

  // Drops `function` on the worker thread and waits until the worker did.
  void ReleaseOnWorker(SharedScriptFunction function) {
    worker_.task_runner()->PostTask(
        FROM_HERE,
        base::BindOnce([](SharedScriptFunction last) { last.Reset(); }, std::move(function)));
    worker_.Stop();
    ASSERT_TRUE(worker_.StartAndWaitForTesting());
  }

  // The release rules of processes other than the main one, in a child of that role.
  void CheckOtherRole(const char* process_type);

  base::Thread worker_{"worker"};
  v8::Global<v8::Function> watched_;
};

TEST_F(SharedScriptFunctionTest, CopiesShareOneFunction) {
  SharedScriptFunction first = MakeWatchedFunction();
  SharedScriptFunction second = first;
  SharedScriptFunction third;
  third = second;
  {
    v8::HandleScope scope(isolate());
    EXPECT_TRUE(first.Get(isolate())->StrictEquals(third.Get(isolate())));
  }
  first.Reset();
  second = SharedScriptFunction();
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_FALSE(first.IsAlive());
  EXPECT_TRUE(third.IsAlive());
  EXPECT_FALSE(Disposed());
  third.Reset();
  EXPECT_TRUE(Disposed());
}

TEST_F(SharedScriptFunctionTest, EmptyFunctionIsNotAlive) {
  SharedScriptFunction from_empty(isolate(), v8::Local<v8::Function>());
  EXPECT_FALSE(from_empty.IsEmpty());
  EXPECT_FALSE(from_empty.IsAlive());
  EXPECT_TRUE(from_empty.Get(isolate()).IsEmpty());
  EXPECT_FALSE(SharedScriptFunction().IsAlive());
}

TEST_F(SharedScriptFunctionTest, GetOnAnEmptyReferenceIsFatal) {
  EXPECT_DEATH(SharedScriptFunction().Get(isolate()), "empty SharedScriptFunction");
}

TEST_F(SharedScriptFunctionTest, MainProcessDisposesOnTheUIThread) {
  content::BrowserThread::ScopedRegistration ui(content::BrowserThread::UI, task_runner());

  // Released on the UI thread: at once.
  MakeWatchedFunction().Reset();
  EXPECT_TRUE(Disposed());

  // Released on a worker: the disposal waits for the UI thread's runner.
  ReleaseOnWorker(MakeWatchedFunction());
  EXPECT_FALSE(Disposed());
  RunUntilIdle();
  EXPECT_TRUE(Disposed());
}

void SharedScriptFunctionTest::CheckOtherRole(const char* process_type) {
  BecomeProcessOfType(process_type, isolate());
  // Even with a UI registration the main process's rule does not apply here.
  content::BrowserThread::ScopedRegistration ui(content::BrowserThread::UI, worker_.task_runner());

  // Released on the isolate's thread: at once.
  MakeWatchedFunction().Reset();
  EXPECT_TRUE(Disposed());

  // Released elsewhere: back on the isolate's own thread, never on the releasing one.
  ReleaseOnWorker(MakeWatchedFunction());
  EXPECT_FALSE(Disposed());
  RunUntilIdle();
  EXPECT_TRUE(Disposed());
  v8_helpers::testing::ExitWithTestResult();
}

TEST_F(SharedScriptFunctionTest, RendererDisposesOnTheIsolatesThread) {
  EXPECT_EXIT(CheckOtherRole(content::switches::kRendererProcess), ::testing::ExitedWithCode(0),
              "");
}

TEST_F(SharedScriptFunctionTest, UtilityProcessDisposesOnTheIsolatesThread) {
  EXPECT_EXIT(CheckOtherRole(content::switches::kUtilityProcess), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brindlex
