/*
 * Exercises the utility module from both sides: scripts call its functions through a global, and
 * native code then checks the private symbols, the heap profiler, weak handles and the task queue
 * for the effect. The fixture installs a newly initialised module for each test. The fatal-error
 * test runs its script in a child process, since the call does not return.
 */
#include "src/startup/script_utility_module.h"

#include <gtest/gtest.h>
#include <v8-profiler.h>

#include <string>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/time.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

class ScriptUtilityModuleTest : public testing::ScriptEngineTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because isolate() and context() are used right after it.
    ScriptEngineTest::SetUp();
    // A plain object stands for the binding's exports; the module and private arguments are not
    // read, so undefined and null will do.
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeScriptUtilityModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("util", exports);
  }
};

TEST_F(ScriptUtilityModuleTest, DefinesItsFunctionsInOrder) {
  // Object.keys lists string keys in the order they were added, so this pins the order of
  // registration as well as the names.
  EXPECT_EQ(RunScriptToString("Object.keys(util).join()"),
            "getHiddenValue,setHiddenValue,deleteHiddenValue,getObjectHash,takeHeapSnapshot,"
            "requestGarbageCollectionForTesting,triggerFatalErrorForTesting,runUntilIdle");
  EXPECT_EQ(RunScriptToString("Object.values(util).every(f => typeof f === 'function')"), "true");
}

TEST_F(ScriptUtilityModuleTest, HiddenValuesAreInvisibleToScripts) {
  RunScript(
      "globalThis.target = {visible: 1};"
      "util.setHiddenValue(target, 'secret', {payload: 'kept'});");
  EXPECT_EQ(RunScriptToString("util.getHiddenValue(target, 'secret').payload"), "kept");
  // Four probes are joined into one string: the JSON text {"visible":1}, the own keys "visible",
  // false for the `in` test, and 0 own symbols. A hidden key leaking into one of them would change
  // the result.
  EXPECT_EQ(RunScriptToString("JSON.stringify(target) + Reflect.ownKeys(target).join() + "
                              "('secret' in target) + Object.getOwnPropertySymbols(target).length"),
            R"({"visible":1}visiblefalse0)");
  // The same key text reaches the same value; another key another one.
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> from_native;
  // Native code builds the key from the same text on its own, which shows that the value is
  // reachable without the module.
  ASSERT_TRUE(RunScript("target")
                  .As<v8::Object>()
                  ->GetPrivate(context(), v8::Private::ForApi(isolate(), v8_helpers::StringToV8(
                                                                             isolate(), "secret")))
                  .ToLocal(&from_native));
  EXPECT_TRUE(from_native->IsObject());
  RunScript("util.setHiddenValue(target, 'other', 2);");
  // The string "kept" plus the number 2 gives "kept2", so the second key neither replaced nor
  // shadowed the first.
  EXPECT_EQ(RunScriptToString("util.getHiddenValue(target, 'secret').payload + "
                              "util.getHiddenValue(target, 'other')"),
            "kept2");
  EXPECT_TRUE(RunScript("util.getHiddenValue(target, 'never set')")->IsUndefined());
  // The key text is in use on another object, but the value belongs to the object it was stored
  // on.
  EXPECT_TRUE(RunScript("util.getHiddenValue({}, 'secret')")->IsUndefined());
}

TEST_F(ScriptUtilityModuleTest, DeletingRemovesTheValue) {
  RunScript(
      "globalThis.target = {};"
      "util.setHiddenValue(target, 'key', 5);"
      "util.deleteHiddenValue(target, 'key');");
  EXPECT_TRUE(RunScript("util.getHiddenValue(target, 'key')")->IsUndefined());
  v8::HandleScope scope(isolate());
  // The script-side check above cannot tell a removed value from a stored undefined; HasPrivate
  // can.
  EXPECT_FALSE(RunScript("target")
                   .As<v8::Object>()
                   ->HasPrivate(context(), v8::Private::ForApi(
                                               isolate(), v8_helpers::StringToV8(isolate(), "key")))
                   .FromJust());
}

TEST_F(ScriptUtilityModuleTest, WrongArgumentsThrowAndDoNothing) {
  // Each call has either an argument of the wrong type or, for deleteHiddenValue(target), one too
  // few.
  for (const char* call : {
           "util.getHiddenValue('not an object', 'key')",
           "util.getHiddenValue({}, 7)",
           "util.setHiddenValue(target, Symbol('key'), 1)",
           "util.deleteHiddenValue(target)",
           "util.getObjectHash(3)",
       }) {
    SCOPED_TRACE(call);
    RunScript("globalThis.target = {};");
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with "TypeError: ".
    EXPECT_EQ(RunScriptExpectingException(call).rfind("TypeError: ", 0), 0u);
  }
  RunScript("globalThis.target = {};");
  // Leaving out the value is an error, not a request to store undefined; the HasPrivate check
  // below confirms that nothing was stored.
  EXPECT_EQ(RunScriptExpectingException("util.setHiddenValue(target, 'key')"),
            "TypeError: " + std::string(v8_helpers::kInsufficientArgumentsError));
  v8::HandleScope scope(isolate());
  EXPECT_FALSE(RunScript("target")
                   .As<v8::Object>()
                   ->HasPrivate(context(), v8::Private::ForApi(
                                               isolate(), v8_helpers::StringToV8(isolate(), "key")))
                   .FromJust());
}

TEST_F(ScriptUtilityModuleTest, ObjectHashIsStable) {
  RunScript("globalThis.target = {};");
  EXPECT_EQ(RunScriptToString("util.getObjectHash(target) === util.getObjectHash(target) && "
                              "Number.isInteger(util.getObjectHash(target))"),
            "true");
}

TEST_F(ScriptUtilityModuleTest, HeapSnapshotStaysWithTheProfiler) {
  v8::HeapProfiler* profiler = isolate()->GetHeapProfiler();
  // The count is compared with its earlier value, so the test does not depend on the profiler
  // starting empty.
  const int before = profiler->GetSnapshotCount();
  RunScript("util.takeHeapSnapshot()");
  EXPECT_EQ(profiler->GetSnapshotCount(), before + 1);
  profiler->DeleteAllHeapSnapshots();
}

TEST_F(ScriptUtilityModuleTest, GarbageCollectionCollectsUnreachableObjects) {
  v8::Global<v8::Object> weak;
  {
    // The inner scope drops the local handle before the collection. With it still alive the object
    // would stay reachable and the weak handle would not be cleared.
    v8::HandleScope scope(isolate());
    weak.Reset(isolate(), v8::Object::New(isolate()));
    weak.SetWeak();
  }
  // Needs an engine running with --expose-gc; without it the call throws and collects nothing.
  RunScript("util.requestGarbageCollectionForTesting()");
  EXPECT_TRUE(weak.IsEmpty());
}

TEST_F(ScriptUtilityModuleTest, RunUntilIdleRunsDueTasks) {
  bool ran = false;
  bool delayed_ran = false;
  task_runner()->PostTask(FROM_HERE, base::BindOnce([](bool* flag) { *flag = true; }, &ran));
  // The delay of 3600 seconds is far longer than the test takes, so this task is not due when the
  // loop goes idle and its flag must stay false.
  task_runner()->PostDelayedTask(FROM_HERE,
                                 base::BindOnce([](bool* flag) { *flag = true; }, &delayed_ran),
                                 base::Seconds(3600));
  RunScript("util.runUntilIdle()");
  EXPECT_TRUE(ran);
  EXPECT_FALSE(delayed_ran);
}

TEST_F(ScriptUtilityModuleTest, FatalErrorEndsTheProcess) {
  // EXPECT_DEATH runs the script in a child process and matches the pattern against its error
  // output. The cyclic extensions are registered only in that child, so they cannot affect
  // contexts made by other tests.
  EXPECT_DEATH(RunScript("util.triggerFatalErrorForTesting()"), "extension");
}

}  // namespace
}  // namespace brindlex
