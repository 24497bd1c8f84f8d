/*
 * Runs the event emission functions against a real V8 isolate and reads back from script what a
 * listener received. The first fixture installs a recording `emitter` object as a global; tests
 * emit natively on it, then compare its recorded calls as JSON text. The certificate fixture
 * builds on this but swaps in a method that keeps the raw arguments, so that a test can call the
 * functions handed to script after the emission has returned. Between them the tests cover
 * argument order, reading back a prevented default, throwing listeners, missing objects or values,
 * and functions that accept one call.
 */
#include "src/bindings/event_emission.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/net/testing/test_certificates.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/script_function.h"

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
  // The order matters: the recorder script uses `EMIT` as a computed property key while it is
  // evaluated, so that global has to exist first. The result is then held in a Global, because the
  // local handles made here end with the scope, while the tests need the object afterwards.
  void SetUp() override {
    V8Test::SetUp();
    v8::HandleScope scope(isolate());
    SetGlobal("EMIT", v8_helpers::StringToV8(isolate(), kEmitMethodName));
    emitter_.Reset(isolate(), RunScript(kRecordingEmitter).As<v8::Object>());
    SetGlobal("emitter", emitter());
  }
  // Drops the Global while the base fixture is still up; the base teardown comes last.
  void TearDown() override {
    emitter_.Reset();
    V8Test::TearDown();
  }

  v8::Local<v8::Object> emitter() { return emitter_.Get(isolate()); }
  // Text comparison works because the recorder stores a boolean in place of the event object and
  // pushes its keys in the fixed order name, event, rest, which JSON.stringify keeps.
  std::string Calls() { return RunScriptToString("JSON.stringify(emitter.calls)"); }

  v8::Global<v8::Object> emitter_;
};

using EmitOperation = std::function<
    v8::Local<v8::Value>(v8::Isolate*, v8::Local<v8::Object> target, v8::Local<v8::Object> event)>;

// Runs each emit function through one table. Every case emits "ready" on the same emitter, so only
// the `rest` part of the recorded call differs: -7 gives [-7], and a function without extra
// arguments gives [].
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
         // The two escaped bytes are the UTF-8 form of one accented letter. JSON.stringify leaves
         // that letter unescaped, so the expected text holds the same bytes, and a wrong decoding
         // on the way to script would show.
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
         // The braced list travels as a single argument and becomes one script array, so `rest`
         // has three entries here and not five.
         return EmitEventWithFourArguments(isolate, target, "ready", event,
                                           {"--first", "second", "third"}, "/working/dir",
                                           v8::Integer::New(isolate, 42));
       },
       R"([["--first","second","third"],"/working/dir",42])"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    v8::HandleScope scope(isolate());
    // The emitter is shared by all cases; without this reset the second case would find two
    // records and the exact comparison below would fail.
    RunScript("emitter.calls = []");
    ScriptEvent event = CreateScriptEvent(isolate());
    ASSERT_FALSE(event.IsEmpty());
    v8::Local<v8::Value> result = test_case.emit(isolate(), emitter(), event.wrapper);
    std::string result_text;
    // The emitter's own return value has to come back through the native call, not just a sign
    // that the call succeeded.
    EXPECT_TRUE(v8_helpers::ConvertFromV8(isolate(), result, &result_text));
    EXPECT_EQ(result_text, "emitted");
    EXPECT_EQ(Calls(), std::string(R"([{"name":"ready","event":true,"rest":)") +
                           test_case.expected_rest + "}]");
  }
}

// EmitPreventableEvent takes the emit function as a pointer, followed by that function's extra
// arguments; it supplies the event itself. Its result follows the listener's preventDefault call
// and not the returned value: the recorder answers "emitted" for both names, yet "stop" gives true
// and "go" gives false.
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

// An empty handle as target gives false, although "stop" would have given true on the recorder.
// The empty call list shows that the emission did not reach the global emitter either.
TEST_F(EventEmissionTest, ObjectWithoutWrapperEmitsNothing) {
  v8::HandleScope scope(isolate());
  EXPECT_FALSE(EmitPreventableEvent(isolate(), v8::Local<v8::Object>(), "stop",
                                    &EmitEventWithObjectAndBool, true));
  EXPECT_EQ(Calls(), "[]");
}

// The recorder throws for "fail" without preventing the default. The direct emission must still
// return a usable handle, the value false, since the test calls IsFalse on it at once; the native
// event stays readable afterwards.
TEST_F(EventEmissionTest, ThrowingListenerGivesFalseAndTheEventIsStillRead) {
  v8::HandleScope scope(isolate());
  v8::TryCatch try_catch(isolate());
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  v8::Local<v8::Value> result = EmitEventWithObject(isolate(), emitter(), "fail", event.wrapper);
  EXPECT_TRUE(result->IsFalse());
  EXPECT_FALSE(event.native->default_prevented());
  // Clears the exception of the first emission, so that the second one starts with none held by
  // this TryCatch.
  try_catch.Reset();
  EXPECT_FALSE(EmitPreventableEvent(isolate(), emitter(), "fail", &EmitEventWithObject));
}

// An empty handle in the argument list must keep its position. If it were dropped, `true` would
// move to the front and the length would be 1 instead of 2.
TEST_F(EventEmissionTest, ArgumentThatCannotBeMadeArrivesAsUndefined) {
  v8::HandleScope scope(isolate());
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  // Replaces the recorder, whose JSON would print undefined as null. slice(2) cuts off the name
  // and the event object.
  RunScript("emitter.seen = []; emitter.emit = (...args) => { emitter.seen = args.slice(2); }");
  EmitEventWithArguments(isolate(), emitter(), "partial", event.wrapper,
                         {v8::Local<v8::Value>(), v8::True(isolate())});
  // String is mapped over the values first because join renders undefined as empty text: without
  // it the result would read "2 ,true".
  EXPECT_EQ(RunScriptToString("emitter.seen.length + ' ' + emitter.seen.map(String).join()"),
            "2 undefined,true");
}

// Parses like the platform's URL type as far as the emission needs: text in, text out.
class TextUrl {
 public:
  explicit TextUrl(std::string_view text) : href_(text) {}
  // Any non-empty text counts as valid, so even "x:" passes; no parsing takes place.
  bool is_valid() const { return !href_.empty(); }
  const std::string& href() const { return href_; }

 private:
  std::string href_;
};

// Listeners that keep what they were given: `seen` holds the arguments after the event object.
class CertificateEmissionTest : public EventEmissionTest {
 protected:
  // The base SetUp has to run first, since it creates the `emitter` global that the script
  // changes. From here on `emitter.calls` is no longer filled; tests read `emitter.seen`, which
  // each emission overwrites.
  void SetUp() override {
    EventEmissionTest::SetUp();
    v8::HandleScope scope(isolate());
    RunScript(R"(emitter.emit = function(name, event, ...rest) {
      emitter.seen = rest;
      if (name === 'stop') event.preventDefault();
    })");
  }

  // The common name given here is what the tests expect to read in script as `subjectName`.
  static net::X509CertificateRef MakeCertificate(const std::string& common_name) {
    return net::X509Certificate::CreateFromBytes(
        net::testing::MakeCertificate({.common_name = common_name}));
  }

  std::string OneTimeError() const {
    return "TypeError: " + std::string(kOneTimeFunctionCalledAgainError);
  }
};

// The completion is bound to a local counter, which shows when it runs: 0 after the emission, 1
// after the script's first call, and still 1 after the refused second call. The certificates must
// keep the order of the vector, "second" before "first".
TEST_F(CertificateEmissionTest, FiveArgumentsArriveInOrderAndTheCompletionRunsOnce) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Object> contents = RunScript("({id: 7})").As<v8::Object>();
  int completions = 0;
  EXPECT_TRUE(EmitPreventableEvent(
      isolate(), emitter(), "stop", &EmitEventWithFiveArguments, contents, "https://a.example/",
      std::vector<net::X509CertificateRef>{MakeCertificate("second"), MakeCertificate("first")},
      base::BindOnce([](int* completions) { ++*completions; }, &completions)));
  EXPECT_EQ(RunScriptToString(R"(JSON.stringify([
      emitter.seen.length, emitter.seen[0], emitter.seen[1],
      emitter.seen[2].map(certificate => certificate.subjectName), typeof emitter.seen[3]]))"),
            R"([4,{"id":7},"https://a.example/",["second","first"],"function"])");
  EXPECT_EQ(completions, 0) << "nothing runs before the listener answers";
  // The bound callback takes no parameters from script, so surplus arguments must neither raise an
  // error nor stop it from running.
  RunScript("emitter.seen[3]('arguments', 'are', 'ignored')");
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(RunScriptExpectingException("emitter.seen[3]()"), OneTimeError());
  EXPECT_EQ(completions, 1);
}

// Each case emits afresh and so gets a new answer function in `seen[4]`. The argument is checked
// strictly: 0 and 'no' are refused rather than converted to a boolean, and an absent argument has
// its own message.
TEST_F(CertificateEmissionTest, CallbackArgumentsArriveInOrderAndTheVerdictIsGivenOnce) {
  struct Case {
    const char* answer;
    int32_t verdict;  // -1: the callback never runs.
    const char* exception;
  };
  const Case cases[] = {
      {"emitter.seen[4](true)", kTrueVerdict, ""},
      {"emitter.seen[4](false)", kFalseVerdict, ""},
      {"emitter.seen[4](0)", -1,
       "TypeError: Argument 1 has the wrong type: expected a boolean, got a number"},
      {"emitter.seen[4]('no')", -1,
       "TypeError: Argument 1 has the wrong type: expected a boolean, got a string"},
      {"emitter.seen[4]()", -1, "TypeError: Not enough arguments were given"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.answer);
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> contents = RunScript("({id: 9})").As<v8::Object>();
    std::vector<int32_t> verdicts;
    // The template argument is spelled out because the function is passed as a pointer. "go" does
    // not prevent the default, hence false, yet the answer function stays callable after the
    // emission has returned.
    EXPECT_FALSE(EmitPreventableEvent(
        isolate(), emitter(), "go", &EmitEventWithCallbackArguments<TextUrl>, contents,
        TextUrl("https://b.example/page"), "certificate authority unknown",
        MakeCertificate("b.example"),
        base::BindOnce(
            [](std::vector<int32_t>* verdicts, int32_t verdict) { verdicts->push_back(verdict); },
            &verdicts),
        true));
    // The function cannot be written as JSON, so its typeof is compared in its place; the
    // certificate is likewise reduced to its subject name.
    EXPECT_EQ(RunScriptToString(R"(JSON.stringify([
        emitter.seen.length, emitter.seen[0], emitter.seen[1], emitter.seen[2],
        emitter.seen[3].subjectName, typeof emitter.seen[4], emitter.seen[5]]))"),
              R"([6,{"id":9},"https://b.example/page","certificate authority unknown",)"
              R"("b.example","function",true])");
    if (*test_case.exception) {
      EXPECT_EQ(RunScriptExpectingException(test_case.answer), test_case.exception);
      EXPECT_TRUE(verdicts.empty());
    } else {
      RunScript(test_case.answer);
      EXPECT_EQ(verdicts, std::vector<int32_t>{test_case.verdict});
    }
    // A refused argument uses up the one call as well: after `seen[4](0)` throws, a correct
    // `seen[4](true)` gets the one-time error and `verdicts` stays empty.
    EXPECT_EQ(RunScriptExpectingException("emitter.seen[4](true)"), OneTimeError())
        << "a second answer is refused";
    EXPECT_LE(verdicts.size(), 1u);
  }
}

TEST_F(CertificateEmissionTest, NullCertificateArrivesAsNull) {
  v8::HandleScope scope(isolate());
  ScriptEvent event = CreateScriptEvent(isolate());
  ASSERT_FALSE(event.IsEmpty());
  // Called directly with its own event, so TextUrl is deduced from the argument. The null
  // certificate must not shift what follows it: `false` is still found at index 5.
  EmitEventWithCallbackArguments(isolate(), emitter(), "go", event.wrapper,
                                 v8::Object::New(isolate()), TextUrl("x:"), "", nullptr,
                                 base::BindOnce([](int32_t) {}), false);
  EXPECT_EQ(RunScriptToString("String(emitter.seen[3]) + ' ' + emitter.seen[5]"), "null false");
}

}  // namespace
}  // namespace brindlex
