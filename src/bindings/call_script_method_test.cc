/*
 * Calls methods of a script object that logs what ran, then reads the log to see when queued ticks
 * and microtasks ran relative to the call. The same target is used in three settings: the
 * fixture's plain context, a child process that takes the renderer role, and a context with a Node
 * environment. They differ in what drains the queues once the call returns, and in where a
 * listener's exception ends up.
 */
#include "src/bindings/call_script_method.h"

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>

#include <string>
#include <vector>

#include "engine/content/content_switches.h"
#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/testing/process_role_for_testing.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

// The target's method records what ran, in order: itself, then a next-tick callback and a
// microtask that it queues.
constexpr char kRecordingTarget[] =
    "var order = [];"
    "var target = {"
    "  emit(name, value) {"
    "    order.push('listener ' + name + ' ' + value);"
    "    if (typeof process !== 'undefined') process.nextTick(() => order.push('tick'));"
    "    Promise.resolve().then(() => order.push('microtask'));"
    "    return 'answer';"
    "  },"
    "  fail() { throw new Error('listener failed'); },"
    "  notAFunction: 3,"
    "};"
    "target";

class CallScriptMethodTest : public v8_helpers::testing::V8Test {
 protected:
  // The arguments "ready" and 5 are what make the target's log entry read "listener ready 5".
  v8::Local<v8::Value> CallWithTwoArguments(v8::Local<v8::Object> target, std::string_view method) {
    std::vector<v8::Local<v8::Value>> args = {v8_helpers::StringToV8(isolate(), "ready"),
                                              v8::Integer::New(isolate(), 5)};
    return CallScriptMethod(isolate(), target, method, std::move(args));
  }

  // A value whose conversion to a string throws gives an empty text.
  std::string ToString(v8::Local<v8::Value> value) {
    std::string text;
    v8::Local<v8::String> string;
    if (value->ToString(isolate()->GetCurrentContext()).ToLocal(&string))
      v8_helpers::ConvertFromV8(isolate(), string, &text);
    return text;
  }

  // Reads the log from the fixture's own context. A target made in a Node context keeps its log
  // among that context's globals, so those tests read it with RunScriptIn.
  std::string Order() { return ToString(RunScript("order.join()")); }

  // Runs `source` in the current context (the fixture's RunScript always uses its own).
  v8::Local<v8::Value> RunScriptIn(std::string_view source) {
    v8::EscapableHandleScope scope(isolate());
    v8::Local<v8::Context> context = isolate()->GetCurrentContext();
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    // A script that fails to compile or run is recorded as a test failure and answered with
    // undefined, so that the caller never gets an empty handle.
    if (!v8::Script::Compile(context, v8_helpers::StringToV8(isolate(), source)).ToLocal(&script) ||
        !script->Run(context).ToLocal(&result)) {
      ADD_FAILURE() << "script threw: " << source;
      return scope.Escape(v8::Undefined(isolate()).As<v8::Value>());
    }
    return scope.Escape(result);
  }
};

TEST_F(CallScriptMethodTest, CallsTheNamedMethodWithTheArguments) {
  v8::Local<v8::Object> target = RunScript(kRecordingTarget).As<v8::Object>();
  v8::Local<v8::Value> result = CallWithTwoArguments(target, "emit");
  EXPECT_EQ(ToString(result), "answer");
  // The main process's checkpoint is skipped, and no Node environment is current here: the
  // microtask waits for the next checkpoint.
  EXPECT_EQ(Order(), "listener ready 5");
  // Runs the checkpoint by hand, which proves that the microtask was queued and merely waiting.
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(Order(), "listener ready 5,microtask");
}

TEST_F(CallScriptMethodTest, AnswersFalseWhenNoValueCameBack) {
  v8::Local<v8::Object> target = RunScript(kRecordingTarget).As<v8::Object>();
  for (const char* method : {"fail", "missing", "notAFunction"}) {
    SCOPED_TRACE(method);
    // Keeps the exception of "fail" from staying pending in the next round. The other two names
    // are turned away before any call is made, so nothing is caught for them.
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::Value> result = CallWithTwoArguments(target, method);
    EXPECT_TRUE(result->IsFalse());
    EXPECT_EQ(try_catch.HasCaught(), std::string_view(method) == "fail");
  }
}

TEST_F(CallScriptMethodTest, OtherProcessesRunTheMicrotasksWhenTheCallReturns) {
  // The role change happens in a child process and cannot leak into other tests. Expectations that
  // fail in the child reach the parent only through the exit code, so the block has to end with
  // ExitWithTestResult.
  EXPECT_EXIT(
      {
        BecomeProcessOfType(content::switches::kRendererProcess, isolate());
        v8::Local<v8::Object> target = RunScript(kRecordingTarget).As<v8::Object>();
        CallWithTwoArguments(target, "emit");
        EXPECT_EQ(Order(), "listener ready 5,microtask");
        v8_helpers::testing::ExitWithTestResult();
      },
      ::testing::ExitedWithCode(0), "");
}

// A Node environment on the test's isolate, with its own context and loop.
class NodeEnvironmentForTest {
 public:
  // The order is fixed: the isolate data needs the initialised loop, and the environment needs
  // both the isolate data and an entered context. Any step that fails aborts through its CHECK.
  explicit NodeEnvironmentForTest(v8::Isolate* isolate) : isolate_(isolate) {
    CHECK_EQ(uv_loop_init(&loop_), 0);
    isolate_data_ = node::CreateIsolateData(isolate, &loop_,
                                            v8_helpers::testing::V8TestEnvironment::platform());
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = node::NewContext(isolate);
    CHECK(!context.IsEmpty());
    context_.Reset(isolate, context);
    v8::Context::Scope context_scope(context);
    environment_ = node::CreateEnvironment(isolate_data_, context, {"brindlex"}, {},
                                           node::EnvironmentFlags::kNoFlags);
    CHECK(environment_);
    // Loading also installs the uncaughtException handler. Without one, Node would end the process
    // when a listener throws; with it, the message lands in a global array that the tests can
    // read.
    CHECK(
        !node::LoadEnvironment(environment_,
                               "globalThis.uncaught = [];"
                               "process.on('uncaughtException', (e) => uncaught.push(e.message));")
             .IsEmpty());
  }
  NodeEnvironmentForTest(const NodeEnvironmentForTest&) = delete;
  NodeEnvironmentForTest& operator=(const NodeEnvironmentForTest&) = delete;
  // Tears down in the reverse order of construction, with the context still entered while the
  // environment is freed.
  ~NodeEnvironmentForTest() {
    {
      v8::HandleScope handle_scope(isolate_);
      v8::Context::Scope context_scope(context_.Get(isolate_));
      node::FreeEnvironment(environment_);
    }
    context_.Reset();
    node::FreeIsolateData(isolate_data_);
    // Lets handles that are still closing finish, since uv_loop_close refuses a loop that has any
    // left.
    uv_run(&loop_, UV_RUN_DEFAULT);
    uv_loop_close(&loop_);
  }

  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

 private:
  v8::Isolate* const isolate_;
  // The isolate data is given this member's address, so the object must neither move nor be copied
  // while it lives.
  uv_loop_t loop_;
  node::IsolateData* isolate_data_ = nullptr;
  v8::Global<v8::Context> context_;
  node::Environment* environment_ = nullptr;
};

TEST_F(CallScriptMethodTest, NodeEnvironmentRunsTicksAndMicrotasksWhenTheCallReturns) {
  // Declared before the two scopes so that it is destroyed after them, once its context has been
  // left.
  NodeEnvironmentForTest node_environment(isolate());
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(node_environment.context());
  // The target has to be made in the Node context. For a receiver from the fixture's context,
  // CallScriptFunction would find no creation environment and would call the function directly.
  v8::Local<v8::Object> target = RunScriptIn(kRecordingTarget).As<v8::Object>();

  EXPECT_EQ(ToString(CallWithTwoArguments(target, "emit")), "answer");
  // Closing the callback scope drains the next-tick queue before the microtasks, hence "tick"
  // before "microtask".
  EXPECT_EQ(ToString(RunScriptIn("order.join()")), "listener ready 5,tick,microtask");
}

TEST_F(CallScriptMethodTest, NodeEnvironmentReportsAThrowingListenerAsUncaught) {
  NodeEnvironmentForTest node_environment(isolate());
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(node_environment.context());
  v8::Local<v8::Object> target = RunScriptIn(kRecordingTarget).As<v8::Object>();

  // No TryCatch is needed here: the environment takes the exception and passes it to the handler,
  // and the caller sees only false.
  EXPECT_TRUE(CallWithTwoArguments(target, "fail")->IsFalse());
  EXPECT_EQ(ToString(RunScriptIn("uncaught.join()")), "listener failed");
}

}  // namespace
}  // namespace brindlex
