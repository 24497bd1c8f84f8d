/*
 * Checks what a promise settles with, when its reactions run and on which thread it settles. The
 * tests settle a ScriptPromise through the resolvers and then read the V8 promise behind it with
 * Outcome, which goes through script to render the result. The threading tests register the
 * fixture's task runner as the UI thread, so a posted resolution waits until RunUntilIdle runs it.
 */
#include "src/bindings/promise_resolvers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/thread.h"
#include "engine/base/waitable_event.h"
#include "engine/content/browser_thread.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class PromiseResolversTest : public v8_helpers::testing::V8Test {
 protected:
  // What the promise settled with, as "fulfilled: <JSON>" or "rejected: <message>"; "pending"
  // while it is not settled.
  std::string Outcome(v8::Local<v8::Promise> promise) {
    // The state is checked before Result() is read, because V8 allows that call only on a settled
    // promise. The global "settled" is overwritten on each call.
    switch (promise->State()) {
      case v8::Promise::kPending:
        return "pending";
      case v8::Promise::kFulfilled:
        SetGlobal("settled", promise->Result());
        return "fulfilled: " + RunScriptToString("JSON.stringify(settled)");
      case v8::Promise::kRejected:
        SetGlobal("settled", promise->Result());
        return "rejected: " + RunScriptToString("settled.message");
    }
    return "unknown";
  }
};

TEST_F(PromiseResolversTest, TypedResolutionTable) {
  struct Case {
    const char* description;
    bool (*resolve)(v8::Isolate*, ScriptPromise&);
    const char* expected;
  };
  // Captureless lambdas convert to plain function pointers, which lets resolvers with different
  // value types share one table.
  const Case cases[] = {
      {"string",
       [](v8::Isolate*, ScriptPromise& promise) {
         // The bytes c3 a9 are the UTF-8 form of one character, é; getting them back unchanged
         // shows the text is decoded as UTF-8 rather than byte by byte.
         return ResolvePromiseWithString(promise, "/chosen/\xc3\xa9");
       },
       "fulfilled: \"/chosen/\xc3\xa9\""},
      {"string list",
       [](v8::Isolate*, ScriptPromise& promise) {
         return ResolvePromiseWithStringList(promise, {"a", "b"});
       },
       R"(fulfilled: ["a","b"])"},
      {"empty string list",
       [](v8::Isolate*, ScriptPromise& promise) {
         return ResolvePromiseWithStringList(promise, {});
       },
       "fulfilled: []"},
      {"dictionary",
       [](v8::Isolate* isolate, ScriptPromise& promise) {
         ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
         result.Set("canceled", false);
         result.Set("filePaths", std::vector<std::string>{"/x"});
         return ResolvePromiseWithDictionary(promise, result);
       },
       R"(fulfilled: {"canceled":false,"filePaths":["/x"]})"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    v8::HandleScope scope(isolate());
    ScriptPromise promise(isolate());
    EXPECT_TRUE(test_case.resolve(isolate(), promise));
    EXPECT_EQ(Outcome(promise.GetHandle()), test_case.expected);
    // The late call must both return false and leave the first result in place, hence the second
    // look at the outcome.
    EXPECT_FALSE(ResolvePromiseWithString(promise, "late")) << "a second settlement is ignored";
    EXPECT_EQ(Outcome(promise.GetHandle()), test_case.expected);
  }
}

TEST_F(PromiseResolversTest, MicrotasksQueuedBeforeResolutionRunFirst) {
  v8::HandleScope scope(isolate());
  ScriptPromise promise(isolate());
  SetGlobal("promise", promise.GetHandle());
  RunScript(
      "globalThis.order = [];"
      "Promise.resolve().then(() => order.push('queued before'));"
      "promise.then(value => order.push('resolved with ' + value));");
  // Resolving first drains the microtasks already queued, which logs 'queued before', and only
  // then settles the promise. The reaction queued by that settlement waits for the explicit
  // checkpoint below, so the order list has one entry here and two afterwards.
  ResolvePromiseWithString(promise, "text");
  EXPECT_EQ(RunScriptToString("order.join()"), "queued before");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunScriptToString("order.join()"), "queued before,resolved with text");
}

TEST_F(PromiseResolversTest, TextFromAnotherThreadIsResolvedOnTheMainThread) {
  // Without this registration there is no UI runner to compare threads with, and the resolver
  // would settle the promise directly on the calling thread.
  content::BrowserThread::ScopedRegistration ui(content::BrowserThread::UI, task_runner());
  v8::HandleScope scope(isolate());
  ScriptPromise promise(isolate());
  // Taken before the promise is moved into the worker's task, as the moved-from ScriptPromise can
  // no longer supply it.
  v8::Local<v8::Promise> handle = promise.GetHandle();

  base::Thread worker("worker");
  ASSERT_TRUE(worker.Start());
  base::WaitableEvent posted;
  worker.task_runner()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](ScriptPromise promise, base::WaitableEvent* posted) {
                       ResolvePromiseWithStringOnMainThread(std::move(promise), "from worker");
                       posted->Signal();
                     },
                     std::move(promise), &posted));
  // Blocks until the worker has handed over its task, which also keeps the stack-allocated event
  // alive while the worker holds a pointer to it. The main thread has run no tasks by then, so the
  // promise must still be pending.
  posted.Wait();
  worker.Stop();
  EXPECT_EQ(Outcome(handle), "pending") << "settled by the main thread's task, not the worker";
  RunUntilIdle();
  EXPECT_EQ(Outcome(handle), "fulfilled: \"from worker\"");
}

TEST_F(PromiseResolversTest, TextOnTheMainThreadIsResolvedAtOnce) {
  content::BrowserThread::ScopedRegistration ui(content::BrowserThread::UI, task_runner());
  v8::HandleScope scope(isolate());
  ScriptPromise promise(isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // The caller is already on the registered UI thread, so no task is posted and the outcome is
  // checked without RunUntilIdle.
  ResolvePromiseWithStringOnMainThread(std::move(promise), "here");
  EXPECT_EQ(Outcome(handle), "fulfilled: \"here\"");
}

}  // namespace
}  // namespace brindlex
