/*
 * Tests that native functions bound as module functions or template methods convert their
 * arguments, report errors and release their callbacks. The fixture publishes an object as the
 * script global `mod` for module functions, and a small wrapped class carries the template
 * methods. Most tests bind something, call it from script and compare the result or error text.
 * The microtask tests count runs through the script global `ran`, first in the main process role
 * and then in a child process that takes another role.
 */
#include "src/bindings/script_method.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/content_switches.h"
#include "engine/v8/dictionary.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/wrappable.h"
#include "src/bindings/testing/process_role_for_testing.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

using v8_helpers::ArgumentConversionErrorMessage;
using v8_helpers::Arguments;
using v8_helpers::StringToSymbol;

// Builds the text a thrown TypeError has as a string, so tests can compare it with the bare
// message constants.
std::string TypeError(std::string_view message) {
  return "TypeError: " + std::string(message);
}

// Counts how many of it were destroyed, so that tests can see a bound callback go.
struct Sentinel {
  explicit Sentinel(int* destroyed) : destroyed(destroyed) {}
  ~Sentinel() { ++*destroyed; }
  // Points at the test's own counter, which must outlive each callback that holds the sentinel.
  int* destroyed;
};

// Queues the script function `countRun` without running it, so `ran` changes only when microtasks
// are run. The fixture's SetUp must have defined that global, as ToLocalChecked and the cast rely
// on it. The isolate parameter takes no script argument, which lets the same function serve as a
// module function and as a template method.
void QueueMicrotask(v8::Isolate* isolate) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> counter =
      context->Global()->Get(context, StringToSymbol(isolate, "countRun")).ToLocalChecked();
  isolate->EnqueueMicrotask(counter.As<v8::Function>());
}

// A wrapped class whose methods cover both kinds of first parameter: `increment` needs the native
// object, while `ping` and `queueMicrotask` take only the isolate and never touch it.
class Counter : public v8_helpers::Wrappable<Counter> {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Counter"};

  // Returns the running total, not the step: calls with 2 and then 3 give 2 and then 5.
  int32_t Increment(int32_t by) { return value_ += by; }

 private:
  void BuildClassTemplate(v8::Isolate* isolate,
                          v8::Local<v8::FunctionTemplate> class_template) override {
    // These options make the receiver parameter 0 and give the class name used in the
    // wrong-receiver error.
    const v8_helpers::InvokeOptions options = TemplateMethodOptions(kWrapperInfo.type_name);
    v8::Local<v8::ObjectTemplate> prototype = class_template->PrototypeTemplate();
    prototype->Set(StringToSymbol(isolate, "increment"),
                   CreateTemplateMethod(isolate, &Counter::Increment, options));
    // Receiver-first, but the first parameter is the isolate, not the class.
    prototype->Set(StringToSymbol(isolate, "ping"),
                   CreateTemplateMethod(
                       isolate, [](v8::Isolate*) { return std::string("pong"); }, options));
    prototype->Set(StringToSymbol(isolate, "queueMicrotask"),
                   CreateTemplateMethod(isolate, &QueueMicrotask, options));
  }

  int32_t value_ = 0;
};

// Has no methods; it only supplies a receiver that is wrapped but is not a Counter.
class OtherClass : public v8_helpers::Wrappable<OtherClass> {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"OtherClass"};
};

class ScriptMethodTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // Defined first, since QueueMicrotask looks `countRun` up each time it is called.
    RunScript("globalThis.ran = 0; globalThis.countRun = () => ran++;");
    exports_.Reset(isolate(), v8::Object::New(isolate()));
    SetGlobal("mod", exports().GetHandle());
  }
  void TearDown() override {
    // A global handle must be reset while its isolate still exists, so this comes before the base
    // class's teardown.
    exports_.Reset();
    V8Test::TearDown();
  }

  v8_helpers::Dictionary exports() {
    return v8_helpers::Dictionary(isolate(), exports_.Get(isolate()));
  }

  // Returns the native object so that a test can delete it while script still reaches the wrapper
  // through `global_name`.
  Counter* MakeCounter(const char* global_name) {
    auto* counter = new Counter;
    SetGlobal(global_name, counter->GetWrapper(isolate()).ToLocalChecked());
    return counter;
  }

  // Microtasks queued by a module function and by a template method, as a child of another role
  // sees them.
  void CheckCheckpointsInOtherRole(const char* process_type);

  v8::Global<v8::Object> exports_;
};

// SetScriptMethodFirst accepts only a plain function pointer, which cannot carry bound state, so
// the count lives in a global that the test resets before use.
int g_first_calls = 0;
void First() {
  ++g_first_calls;
}

TEST_F(ScriptMethodTest, ModuleFunctionsConvertArgumentsAndResults) {
  int calls = 0;
  // The pointer is bound ahead of time, so script supplies only `a` and `b`, and error messages
  // number the arguments from `a`.
  EXPECT_TRUE(SetScriptMethod(exports(), "add",
                              base::BindRepeating(
                                  [](int* calls, int32_t a, int32_t b) {
                                    ++*calls;
                                    return a + b;
                                  },
                                  &calls)));
  EXPECT_TRUE(
      SetScriptMethod(exports(), "greet", [](const std::string& name) { return "hello " + name; }));
  g_first_calls = 0;
  EXPECT_TRUE(SetScriptMethodFirst(exports(), "first", &First));

  EXPECT_EQ(RunScriptToString("mod.add(2, 3)"), "5");
  EXPECT_EQ(RunScriptToString("mod.greet('you')"), "hello you");
  EXPECT_EQ(RunScriptToString("mod.first()"), "undefined");
  EXPECT_EQ(g_first_calls, 1);
  EXPECT_EQ(calls, 1);

  // In both calls the 2 converts and the second parameter fails, once because it is missing and
  // once because of its type. The callback must not run with a half-converted list, so `calls`
  // stays at 1.
  EXPECT_EQ(RunScriptExpectingException("mod.add(2)"),
            TypeError(v8_helpers::kInsufficientArgumentsError));
  EXPECT_EQ(RunScriptExpectingException("mod.add(2, 'x')"),
            TypeError(ArgumentConversionErrorMessage(2, "a 32-bit integer", "a string")));
  EXPECT_EQ(calls, 1) << "a call whose arguments do not convert runs nothing";
}

TEST_F(ScriptMethodTest, BindingANameAgainReplacesTheFunction) {
  SetScriptMethod(exports(), "version", [] { return 1; });
  SetScriptMethod(exports(), "version", [] { return 2; });
  EXPECT_EQ(RunScriptToString("mod.version()"), "2");
}

TEST_F(ScriptMethodTest, TargetWhoseSetterThrowsAnswersFalse) {
  v8::Local<v8::Object> target =
      RunScript("({set fn(v) { throw new Error('refused'); }})").As<v8::Object>();
  // Setting the property runs the script setter, whose exception stays pending after the binder
  // answers false; this catches it.
  v8::TryCatch try_catch(isolate());
  EXPECT_FALSE(SetScriptMethod(isolate(), target, "fn", [] {}));
  EXPECT_TRUE(try_catch.HasCaught());
}

TEST_F(ScriptMethodTest, ModuleFunctionHoldersAreFreedWithTheirFunction) {
  int destroyed = 0;
  {
    // The inner scope drops the local handles to both functions, and the block's end drops the
    // local `sentinel`. After that only the two bound callbacks share it, so its destructor runs
    // when the second one is freed.
    v8::HandleScope scope(isolate());
    auto sentinel = std::make_shared<Sentinel>(&destroyed);
    SetScriptMethod(exports(), "kept", [sentinel] {});
    SetScriptMethod(exports(), "dropped", [sentinel] {});
  }
  CollectAllGarbage();
  EXPECT_EQ(destroyed, 0);
  RunScript("delete mod.dropped");
  CollectAllGarbage();
  EXPECT_EQ(destroyed, 0) << "the other function still holds the callback";
  RunScript("delete mod.kept");
  CollectAllGarbage();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ScriptMethodTest, TemplateMethodsTakeTheReceiverFirst) {
  MakeCounter("counter");
  EXPECT_EQ(RunScriptToString("counter.increment(2); counter.increment(3)"), "5");
  EXPECT_EQ(RunScriptToString("counter.ping()"), "pong");
  // The script's first argument is still argument 1.
  EXPECT_EQ(RunScriptExpectingException("counter.increment('x')"),
            TypeError(ArgumentConversionErrorMessage(1, "a 32-bit integer", "a string")));
  // Checks only that the text starts with "TypeError: ", because the rest is the engine's own
  // wording.
  EXPECT_EQ(RunScriptExpectingException("new counter.increment(1)").rfind("TypeError: ", 0), 0u);
}

TEST_F(ScriptMethodTest, ReceiverOfAnotherClassThrowsTheWrongReceiverError) {
  MakeCounter("counter");
  SetGlobal("other", (new OtherClass)->GetWrapper(isolate()).ToLocalChecked());
  const std::string wrong_receiver =
      TypeError(v8_helpers::WrongReceiverErrorMessage(Counter::kWrapperInfo.type_name));
  // The three receivers are another class's wrapper, a plain object, and an object that script
  // made with the class's constructor. None yields a Counter pointer, so each gives the same
  // error, even though the argument 1 is valid.
  EXPECT_EQ(RunScriptExpectingException("counter.increment.call(other, 1)"), wrong_receiver);
  EXPECT_EQ(RunScriptExpectingException("counter.increment.call({}, 1)"), wrong_receiver);
  EXPECT_EQ(RunScriptExpectingException("counter.increment.call(new counter.constructor(), 1)"),
            wrong_receiver);
}

TEST_F(ScriptMethodTest, MethodsOfADestroyedObjectThrowInsteadOfRunning) {
  // Deletes only the native object; the global `counter` still refers to its wrapper, so the calls
  // below reach the dispatcher.
  delete MakeCounter("counter");
  // The first parameter is the class: the wrapper lookup fails.
  EXPECT_EQ(RunScriptExpectingException("counter.increment(1)"),
            TypeError(v8_helpers::WrongReceiverErrorMessage(Counter::kWrapperInfo.type_name)));
  // The first parameter is something else: the destroyed-object error.
  EXPECT_EQ(RunScriptExpectingException("counter.ping()"), TypeError(kDestroyedObjectError));
  EXPECT_EQ(kDestroyedObjectError.size(), 25u);
}

TEST_F(ScriptMethodTest, MainProcessDispatchRunsNoCheckpoint) {
  SetScriptMethod(exports(), "queueMicrotask", &QueueMicrotask);
  MakeCounter("counter");
  // `ran` is read inside the same script, right after both calls, so 0 shows that neither dispatch
  // ran the queue on its way out. The explicit checkpoint below then runs one microtask from each
  // call, giving 2.
  EXPECT_EQ(RunScriptToString("mod.queueMicrotask(); counter.queueMicrotask(); ran"), "0");
  isolate()->PerformMicrotaskCheckpoint();
  EXPECT_EQ(RunScriptToString("ran"), "2");
}

// Changes the role of the whole process and ends by exiting, so it must run only inside a death
// test's child.
void ScriptMethodTest::CheckCheckpointsInOtherRole(const char* process_type) {
  BecomeProcessOfType(process_type, isolate());
  SetScriptMethod(exports(), "queueMicrotask", &QueueMicrotask);
  MakeCounter("counter");
  // A module function's scope is the outermost one here: its microtask runs as it returns.
  EXPECT_EQ(RunScriptToString("mod.queueMicrotask(); ran"), "1");
  // A template method opens no scope.
  EXPECT_EQ(RunScriptToString("counter.queueMicrotask(); ran"), "1");
  // Returning normally would fail EXPECT_EXIT, which needs the child to exit by itself.
  v8_helpers::testing::ExitWithTestResult();
}

TEST_F(ScriptMethodTest, RendererModuleFunctionsRunInAMicrotaskScope) {
  // The statement runs in a child process, so the role change cannot reach the other tests. The
  // empty pattern accepts whatever the child writes to its error output.
  EXPECT_EXIT(CheckCheckpointsInOtherRole(content::switches::kRendererProcess),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brindlex
