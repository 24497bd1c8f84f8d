/*
 * Checks how a ScriptPromise settles: the resulting state and value, the refusal of second
 * settlements, the order relative to queued microtasks, and the thread it happens on. The first
 * fixture turns a promise into text such as "fulfilled done" by running script, and its tests
 * settle on the test thread. The second fixture registers that thread as the UI thread and adds a
 * worker, so that promises can be handed across threads. Cases that change the process role or hit
 * a fatal check run in a child process.
 */
#include "src/bindings/script_promise.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/run_loop.h"
#include "engine/base/thread.h"
#include "engine/content/browser_thread.h"
#include "engine/content/content_switches.h"
#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/testing/process_role_for_testing.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

class ScriptPromiseTest : public v8_helpers::testing::V8Test {
 protected:
  // The promise's state and, once settled, its result as the script's String() shows it.
  std::string Describe(const ScriptPromise& promise) { return Describe(promise.GetHandle()); }
  // Reads the state first because V8 allows Result() only on a promise that is no longer pending.
  std::string Describe(v8::Local<v8::Promise> promise) {
    switch (promise->State()) {
      case v8::Promise::kPending:
        return "pending";
      case v8::Promise::kFulfilled:
        return "fulfilled " + ToString(promise->Result());
      case v8::Promise::kRejected:
        return "rejected " + ToString(promise->Result());
    }
    return "?";
  }

  // Goes through the global `shown`, which each call overwrites, so that objects are converted by
  // the script's own rules: an Error with message "first" becomes "Error: first".
  std::string ToString(v8::Local<v8::Value> value) {
    SetGlobal("shown", value);
    return RunScriptToString("String(shown)");
  }
};

TEST_F(ScriptPromiseTest, SettlesFromNativeCode) {
  // The lambdas capture nothing, so they convert to plain function pointers and the isolate has to
  // be passed in.
  struct Case {
    const char* name;
    bool (*settle)(ScriptPromise*, v8::Isolate*);
    const char* expected;
  } cases[] = {
      {"resolve", [](ScriptPromise* p, v8::Isolate*) { return p->Resolve(); },
       "fulfilled undefined"},
      {"resolve with a value",
       [](ScriptPromise* p, v8::Isolate* isolate) {
         return p->Resolve(v8_helpers::StringToV8(isolate, "done"));
       },
       "fulfilled done"},
      {"resolve with a converted value",
       [](ScriptPromise* p, v8::Isolate*) { return p->ResolveWith(std::string("converted")); },
       "fulfilled converted"},
      {"reject with a value",
       [](ScriptPromise* p, v8::Isolate* isolate) {
         return p->Reject(v8::Integer::New(isolate, 7));
       },
       "rejected 7"},
      // Exactly the text: no prefix of our own.
      {"reject with a message",
       [](ScriptPromise* p, v8::Isolate*) { return p->RejectWithMessage("It went wrong"); },
       "rejected Error: It went wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptPromise promise(isolate());
    EXPECT_EQ(Describe(promise), "pending");
    EXPECT_TRUE(c.settle(&promise, isolate()));
    EXPECT_TRUE(promise.settled());
    EXPECT_EQ(Describe(promise), c.expected);
    // Compares context handles by identity: the promise belongs to the context that was current
    // when it was made.
    EXPECT_EQ(promise.GetContext(), context());
  }
}

TEST_F(ScriptPromiseTest, RejectionWithAMessageIsAnError) {
  ScriptPromise promise(isolate());
  promise.RejectWithMessage("plain text");
  SetGlobal("p", promise.GetHandle());
  // The handler is attached after the rejection, so its reaction is queued at once but runs only
  // at the checkpoint below.
  RunScript("var caught; p.catch((e) => { caught = e; });");
  isolate()->PerformMicrotaskCheckpoint();
  // Gives the message only if the reason is an Error; a bare string reason would make the
  // expression "false".
  EXPECT_EQ(RunScriptToString("caught instanceof Error && caught.message"), "plain text");
}

TEST_F(ScriptPromiseTest, SecondAndEmptySettlementsAreIgnored) {
  ScriptPromise promise(isolate());
  ASSERT_TRUE(promise.RejectWithMessage("first"));
  // settled_ is already true, so Settle() returns before reaching the resolver and the first
  // reason stays, as the description below confirms.
  EXPECT_FALSE(promise.Resolve());
  EXPECT_FALSE(promise.Reject(v8::Integer::New(isolate(), 1)));
  EXPECT_EQ(Describe(promise), "rejected Error: first");

  // The move takes the resolver, and that alone makes the source empty and its later calls do
  // nothing.
  ScriptPromise moved = std::move(promise);
  EXPECT_TRUE(promise.IsEmpty());
  EXPECT_FALSE(promise.Resolve());
  EXPECT_TRUE(promise.GetHandle().IsEmpty());
  EXPECT_FALSE(moved.Resolve());  // The settled state moves along.
}

TEST_F(ScriptPromiseTest, MainProcessRunsQueuedMicrotasksBeforeSettling) {
  ScriptPromise promise(isolate());
  SetGlobal("p", promise.GetHandle());
  // `p` is still pending, so its reaction is merely registered, while the second `then` is on a
  // resolved promise and queues its microtask at once.
  RunScript(
      "var order = [];"
      "p.then(() => order.push('reaction'));"
      "Promise.resolve().then(() => order.push('queued before'));");
  promise.Resolve();
  // The queued microtask ran first; the promise's reaction waits for the next checkpoint.
  EXPECT_EQ(RunScriptToString("order.join()"), "queued before");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunScriptToString("order.join()"), "queued before,reaction");
}

TEST_F(ScriptPromiseTest, OtherProcessesRunMicrotasksWhenTheSettlementScopeCloses) {
  // The role change stays in the child process and cannot reach other tests. The parent sees just
  // the exit code, so that has to carry the result of the expectation inside.
  EXPECT_EXIT(
      {
        BecomeProcessOfType(content::switches::kRendererProcess, isolate());
        ScriptPromise promise(isolate());
        SetGlobal("p", promise.GetHandle());
        RunScript(
            "var order = [];"
            "p.then(() => order.push('reaction'));"
            "Promise.resolve().then(() => order.push('queued before'));");
        promise.Resolve();
        EXPECT_EQ(RunScriptToString("order.join()"), "queued before,reaction");
        v8_helpers::testing::ExitWithTestResult();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptPromiseTest, ResolvedEmptyPromiseReactsAtTheNextCheckpoint) {
  SetGlobal("p", ResolvedEmptyPromise(isolate()));
  // Already fulfilled before any checkpoint: settling is immediate, and only reactions wait.
  EXPECT_EQ(Describe(RunScript("p").As<v8::Promise>()), "fulfilled undefined");
  RunScript("var reacted = false; p.then(() => { reacted = true; });");
  EXPECT_EQ(RunScriptToString("reacted"), "false");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunScriptToString("reacted"), "true");
}

// Settlement from native completions, with the test thread registered as the UI thread.
class ScriptPromiseOnMainThreadTest : public ScriptPromiseTest {
 protected:
  // The UI thread is registered before a test makes its promise, because a promise looks up its
  // runner once, in its constructor.
  void SetUp() override {
    ScriptPromiseTest::SetUp();
    ui_.emplace(content::BrowserThread::UI, task_runner());
    ASSERT_TRUE(worker_.StartAndWaitForTesting());
  }
  // Undone in reverse order: the worker stops first, so none of its tasks can run while the
  // registration or the isolate goes away.
  void TearDown() override {
    worker_.Stop();
    ui_.reset();
    ScriptPromiseTest::TearDown();
  }

  // Runs `work` on the worker thread and waits, running the test thread's tasks, until whatever
  // it posted back here has run.
  void RunOnWorkerAndWait(base::OnceClosure work) {
    base::RunLoop run_loop;
    // The reply is posted to this thread after `work` has finished, so it queues behind whatever
    // `work` posted here and the loop quits last.
    worker_.task_runner()->PostTaskAndReply(FROM_HERE, std::move(work), run_loop.QuitClosure());
    run_loop.Run();
  }

  // Optional so that the registration can begin in SetUp() and end in TearDown() rather than last
  // as long as the fixture object.
  std::optional<content::BrowserThread::ScopedRegistration> ui_;
  base::Thread worker_{"PromiseWorker"};
};

// Settling checks the thread, so a resolution that ran on the worker would have ended the test.
TEST_F(ScriptPromiseOnMainThreadTest, ResolvesOnTheMainThreadWhenCalledFromAWorker) {
  ScriptPromise promise(isolate());
  // Taken before the move, since the moved-from promise has no handle to give.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  RunOnWorkerAndWait(base::BindOnce(
      [](ScriptPromise promise) { ScriptPromise::ResolveEmptyOnMainThread(std::move(promise)); },
      std::move(promise)));
  EXPECT_EQ(Describe(handle), "fulfilled undefined");
}

TEST_F(ScriptPromiseOnMainThreadTest, ResolvesAtOnceOnTheMainThread) {
  ScriptPromise promise(isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // No run loop turns before the check below, so a resolution that was posted instead would still
  // show as pending.
  ScriptPromise::ResolveEmptyOnMainThread(std::move(promise));
  EXPECT_EQ(Describe(handle), "fulfilled undefined");
}

TEST_F(ScriptPromiseOnMainThreadTest, RejectsFromAPostedTask) {
  ScriptPromise promise(isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  base::RunLoop run_loop;
  task_runner()->PostTask(FROM_HERE, base::BindOnce(
                                         [](ScriptPromise promise, base::RepeatingClosure quit) {
                                           // Runs before quit, and the promise is destroyed with
                                           // the task's arguments on this same thread, as its
                                           // destructor requires.
                                           promise.RejectWithMessage("from a task");
                                           quit.Run();
                                         },
                                         std::move(promise), run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_EQ(Describe(handle), "rejected Error: from a task");
}

TEST_F(ScriptPromiseOnMainThreadTest, LateResolutionOfASettledPromiseIsIgnored) {
  ScriptPromise promise(isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  ASSERT_TRUE(promise.RejectWithMessage("settled first"));
  // The settled flag moves with the promise to the worker and back, so the Resolve() in the posted
  // task answers false and changes nothing.
  RunOnWorkerAndWait(base::BindOnce(
      [](ScriptPromise promise) { ScriptPromise::ResolveEmptyOnMainThread(std::move(promise)); },
      std::move(promise)));
  // Drains anything still queued, so that a late change to the promise would be seen.
  RunUntilIdle();
  EXPECT_EQ(Describe(handle), "rejected Error: settled first");
}

TEST_F(ScriptPromiseOnMainThreadTest, SettlingOffTheMainThreadIsFatal) {
  // Left pending on purpose: Settle() returns early for a settled promise, before it checks the
  // thread.
  ScriptPromise promise(isolate());
  EXPECT_DEATH(
      {
        base::Thread thread("Intruder");
        thread.StartAndWaitForTesting();
        thread.task_runner()->PostTask(
            FROM_HERE, base::BindOnce([](ScriptPromise* p) { p->Resolve(); }, &promise));
        thread.Stop();
      },
      "off its script thread");
}

}  // namespace
}  // namespace brindlex
