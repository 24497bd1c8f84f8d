/*
 * Runs scripts against a wrapped session to check how events travel between native code and
 * listeners. The fixture supplies a small emitter and publishes the session as a global. Each test
 * then emits from the native side and reads back the result, the recorded answers or the globals
 * that the listener set.
 */
#include "src/api/script_session_impl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/event_emitter.h"

namespace brindlex {
namespace {

class ScriptSessionImplTest : public v8_helpers::testing::V8Test {
 protected:
  // A second on() for a name replaces the first listener. The optional chaining in emit() lets an
  // event without a listener pass quietly, which the first Emit of the plain event relies on.
  void SetUp() override {
    V8Test::SetUp();
    v8::HandleScope scope(isolate());
    // One listener per event is enough here: emit() calls it with what the native side passes.
    SetEventEmitterPrototype(
        isolate(), RunScript("(class {"
                             "  on(name, listener) { (this.listeners ||= {})[name] = listener; }"
                             "  emit(name, ...args) { this.listeners?.[name]?.(...args); }"
                             "}).prototype")
                       .As<v8::Object>());
    SetGlobal("session", session_.GetOrCreateWrapper(isolate()));
  }

  ScriptSessionImpl session_;
};

TEST_F(ScriptSessionImplTest, EventsCarryTheirDetailsAndTellWhetherTheyWerePrevented) {
  v8::HandleScope scope(isolate());
  EXPECT_EQ(RunScriptToString("session === session && session.constructor.name"), "Session");
  base::Value::Dict details;
  details.Set("origin", "https://pads.example");
  // Nothing listens yet, so nothing can prevent the event and the result is false; the same call
  // gives true once a listener calls preventDefault().
  EXPECT_FALSE(session_.Emit("plain", details, nullptr));
  RunScript(
      "session.on('plain', (event, details) => {"
      "  globalThis.seen = details.origin + ' ' + ('frame' in details); event.preventDefault(); "
      "})");
  EXPECT_TRUE(session_.Emit("plain", details, nullptr));
  EXPECT_EQ(RunScriptToString("seen"), "https://pads.example false");
}

// The answer function takes a text; anything else throws and still answers, as a refusal.
TEST_F(ScriptSessionImplTest, TheAnswerFunctionTakesAText) {
  v8::HandleScope scope(isolate());
  // The callback holds a bare pointer to this vector, so the vector has to outlive every call of
  // it.
  std::vector<std::string> answers;
  const ScriptSession::AnswerCallback record =
      base::BindRepeating([](std::vector<std::string>* answers,
                             const std::string& answer) { answers->push_back(answer); },
                          &answers);
  RunScript(
      "session.on('choose', (event, details, callback) => {"
      "  event.preventDefault();"
      "  callback(details.pick);"
      "  try { callback(42); } catch (e) { globalThis.thrown = e.name; } })");
  base::Value::Dict details;
  details.Set("pick", "d1");
  // The listener answers twice in one emission: 'd1' is recorded as it is, then 42 records an
  // empty text and throws inside the script's try block.
  EXPECT_TRUE(session_.EmitWithCallback("choose", details, nullptr, record));
  EXPECT_EQ(answers, (std::vector<std::string>{"d1", ""}));
  EXPECT_EQ(RunScriptToString("thrown"), "TypeError");
}

}  // namespace
}  // namespace brindlex
