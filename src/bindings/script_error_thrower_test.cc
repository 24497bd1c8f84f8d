/*
 * Tests that ScriptErrorThrower raises the right kind of error with its message intact, and raises
 * nothing while V8 is terminating execution. Each test installs native callbacks as global
 * functions and calls them from script, so the error takes the route from native code into script.
 * The first test reads the error back in script; the second asks for termination inside the
 * callback and then checks that script never got to its catch block.
 */
#include "src/bindings/script_error_thrower.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class ScriptErrorThrowerTest : public v8_helpers::testing::V8Test {
 protected:
  // Makes `name` a global function that runs `body` (a captureless lambda taking the isolate).
  void SetFunction(std::string_view name, v8::FunctionCallback body) {
    SetGlobal(name, v8::Function::New(context(), body).ToLocalChecked());
  }
};

TEST_F(ScriptErrorThrowerTest, ThrowsTheErrorOfEachKind) {
  struct Case {
    const char* name;
    v8::FunctionCallback body;
    const char* expected;
  } cases[] = {
      {"error",
       [](const v8::FunctionCallbackInfo<v8::Value>& info) {
         ScriptErrorThrower(info.GetIsolate()).ThrowError("Something failed");
       },
       "Error: Something failed"},
      {"type error",
       [](const v8::FunctionCallbackInfo<v8::Value>& info) {
         ScriptErrorThrower(info.GetIsolate()).ThrowTypeError("Wrong kind of thing");
       },
       "TypeError: Wrong kind of thing"},
      {"on the current isolate",
       [](const v8::FunctionCallbackInfo<v8::Value>&) {
         ScriptErrorThrower().ThrowTypeError("Current");
       },
       "TypeError: Current"},
      {"non-ASCII text",
       [](const v8::FunctionCallbackInfo<v8::Value>& info) {
         ScriptErrorThrower(info.GetIsolate()).ThrowError("Fehler: \xc3\xbc");
       },
       "Error: Fehler: \xc3\xbc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round replaces the global `fail` of the round before.
    SetFunction("fail", c.body);
    EXPECT_EQ(RunScriptExpectingException("fail()"), c.expected);
    // The text alone does not show what was thrown, so this also checks for an Error object;
    // instanceof holds for a TypeError too, as its prototype chain reaches Error.prototype.
    EXPECT_EQ(RunScriptToString("try { fail() } catch (e) { e instanceof Error }"), "true");
  }
}

// While termination unwinds the stack, an error thrown now would replace the termination
// exception and let script catch it and run on.
TEST_F(ScriptErrorThrowerTest, ThrowsNothingWhileExecutionTerminates) {
  SetFunction("terminateThenThrow", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    isolate->TerminateExecution();
    // Script that runs now is terminated, and the termination is then under way.
    v8::Local<v8::Function> callback = info[0].As<v8::Function>();
    // TerminateExecution() only files a request. V8 acts on it when script runs, so this call
    // comes back empty and the isolate is terminating during the two throws below.
    EXPECT_TRUE(callback->Call(isolate->GetCurrentContext(), info.This(), 0, nullptr).IsEmpty());
    EXPECT_TRUE(isolate->IsExecutionTerminating());
    ScriptErrorThrower(isolate).ThrowError("must not be seen");
    ScriptErrorThrower(isolate).ThrowTypeError("must not be seen either");
  });
  // Set beforehand, so that the last check reads "undefined" unless the catch block assigned to
  // it.
  SetGlobal("caught", v8::Undefined(isolate()));

  v8::TryCatch try_catch(isolate());
  v8::Local<v8::Script> script =
      v8::Script::Compile(context(), v8_helpers::StringToV8(isolate(),
                                                            "try { terminateThenThrow(() => {}); }"
                                                            "catch (e) { caught = e; }"))
          .ToLocalChecked();
  EXPECT_TRUE(script->Run(context()).IsEmpty());
  EXPECT_TRUE(try_catch.HasTerminated());
  // Lets the isolate run script again, which the check of `caught` below needs.
  isolate()->CancelTerminateExecution();
  try_catch.Reset();
  EXPECT_EQ(RunScriptToString("String(caught)"), "undefined");
}

}  // namespace
}  // namespace brindlex
