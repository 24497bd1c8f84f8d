#include "src/bindings/event_emission.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

// An emitter-like object: its emit method records each call as
// {name, event: whether the second argument is an event object, rest: the other arguments},
// prevents the default of "stop" events, throws for "fail" events, and answers "emitted".
constexpr char kRecordingEmitter[] = R"((() => {
  const emitter = {calls: []};
  emitter[EMIT] = function(name, event, ...rest) {
    this.calls.push({name, event: typeof event.preventDefault === 'function', rest});
    if (name === 'stop') event.preventDefault();
    if (name === 'fail') throw new Error('listener failed');
    return 'emitted';
  };
  return emitter;
})())";

class EventEmissionTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    v8::HandleScope scope(isolate());
    SetGlobal("EMIT", v8_helpers::StringToV8(isolate(), kEmitMethodName));
    emitter_.Reset(isolate(), RunScript(kRecordingEmitter).As<v8::Object>());
    SetGlobal("emitter", emitter());
  }
  void TearDown() override {
    emitter_.Reset();
    V8Test::TearDown();
  }

  v8::Local<v8::Object> emitter() { return emitter_.Get(isolate()); }
  std::string Calls() { return RunScriptToString("JSON.stringify(emitter.calls)"); }

  v8::Global<v8::Object> emitter_;
};

using EmitOperation = std::function<
    v8::Local<v8::Value>(v8::Isolate*, v8::Local<v8::Object> target, v8::Local<v8::Object> event)>;

TEST_F(EventEmissionTest, EachOperationPassesItsArgumentsInOrder) {
  EXPECT_EQ(kEmitMethodName, "emit");
  struct Case {
    const char* description;
    EmitOperation emit;
    const char* expected_rest;
  };
  const Case cases[] = {
      {"object only",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         return EmitEventWithObject(isolate, target, "ready", event);
       },
       "[]"},
      {"integer",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         return EmitEventWithObjectAndInt(isolate, target, "ready", event, -7);
       },
       "[-7]"},
      {"text",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         return EmitEventWithObjectAndString(isolate, target, "ready", event, "caf\xc3\xa9");
       },
       "[\"caf\xc3\xa9\"]"},
      {"boolean",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         return EmitEventWithObjectAndBool(isolate, target, "ready", event, true);
       },
       "[true]"},
      {"generic value",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         base::Value::Dict details;
         details.Set("code", 3);
         details.Set("reason", "gone");
         return EmitEventWithObjectAndValue(isolate, target, "ready", event,
                                            base::Value(std::move(details)));
       },
       R"([{"code":3,"reason":"gone"}])"},
      {"dictionary",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
         details.Set("width", 10);
         return EmitEventWithObjectAndDictionary(isolate, target, "ready", event, details);
       },
       R"([{"width":10}])"},
      {"wide texts, wide text, value",
       [](v8::Isolate* isolate, v8::Local<v8::Object> target, v8::Local<v8::Object> event) {
         return EmitEventWithFourArguments(isolate, target, "ready", event,
                                           {"--first", "second", "third"}, "/working/dir",
                                           v8::Integer::New(isolate, 42));
       },
       R"([["--first","second","third"],"/working/dir",42])"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    v8::HandleScope scope(isolate());
    RunScript("emitter.calls = []");
    ScriptEvent event = CreateScriptEvent(isolate());
    ASSERT_FALSE(event.IsEmpty());
    v8::Local<v8::Value> result = test_case.emit(isolate(), emitter(), event.wrapper);
    std::string result_text;
    EXPECT_TRUE(v8_helpers::ConvertFromV8(isolate(), result, &result_text));
    EXPECT_EQ(result_text, "emitted");
    EXPECT_EQ(Calls(), std::string(R"([{"name":"ready","event":true,"rest":)") +
                           test_case.expected_rest + "}]");
  }
}

TEST_F(EventEmissionTest, PreventedDefaultIsReadBack) {
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(EmitPreventableEvent(isolate(), emitter(), "stop", &EmitEventWithObjectAndInt, 1));
  EXPECT_FALSE(
      EmitPreventableEvent(isolate(), emitter(), "go", &EmitEventWithObjectAndString, "on"));
  EXPECT_FALSE(EmitPreventableEvent(isolate(), emitter(), "go", &EmitEventWithObject));
  EXPECT_EQ(Calls(), R"([{"name":"stop","event":true,"rest":[1]},)"
                     R"({"name":"go","event":true,"rest":["on"]},)"
                     R"({"name":"go","event":true,"rest":[]}])");
}

TEST_F(EventEmissionTest, ObjectWithoutWrapperEmitsNothing) {
  v8::HandleScope scope(isolate());
  EXPECT_FALSE(EmitPreventableEvent(isolate(), v8::Local<v8::Object>(), "stop",
                                    &EmitEventWithObjectAndBool, true));
  EXPECT_EQ(Calls(), "[]");
}

TEST_F(EventEmissionTest, ThrowingListenerGivesFalseAndTheEventIsStillRead) {
  v8::HandleScope scope(isolate());
  v8::TryCatch try_catch(isolate());
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  v8::Local<v8::Value> result = EmitEventWithObject(isolate(), emitter(), "fail", event.wrapper);
  EXPECT_TRUE(result->IsFalse());
  EXPECT_FALSE(event.native->default_prevented());
  try_catch.Reset();
  EXPECT_FALSE(EmitPreventableEvent(isolate(), emitter(), "fail", &EmitEventWithObject));
}

TEST_F(EventEmissionTest, ArgumentThatCannotBeMadeArrivesAsUndefined) {
  v8::HandleScope scope(isolate());
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  RunScript("emitter.seen = []; emitter.emit = (...args) => { emitter.seen = args.slice(2); }");
  EmitEventWithArguments(isolate(), emitter(), "partial", event.wrapper,
                         {v8::Local<v8::Value>(), v8::True(isolate())});
  EXPECT_EQ(RunScriptToString("emitter.seen.length + ' ' + emitter.seen.map(String).join()"),
            "2 undefined,true");
}

}  // namespace
}  // namespace brindlex
