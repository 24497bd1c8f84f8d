/*
 * Checks the method binders and object helpers by running script against them. The fixture binds
 * one recording function per signature to a script global named target; each recorder appends to
 * the list behind g_calls, so a test runs a call and then compares the list. The object helpers
 * are checked by publishing their result as a global and reading it back in script.
 */
#include "src/startup/script_method_binders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/v8/arguments.h"
#include "engine/v8/try_catch.h"
#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

// The binders take plain function pointers, which cannot capture the fixture, so the recorders
// reach its list through this pointer. It is set only between SetUp and TearDown.
std::vector<std::string>* g_calls = nullptr;

void RecordNothing() {
  g_calls->push_back("nothing");
}
void RecordPair(const std::string& first, const std::string& second) {
  g_calls->push_back(first + "=" + second);
}
void RecordOne(const std::string& text) {
  g_calls->push_back(text);
}
void RecordOther(const std::string& text) {
  g_calls->push_back("other:" + text);
}
v8::Local<v8::Value> MakeAnswer(v8::Isolate* isolate) {
  g_calls->push_back("answer");
  return v8::Integer::New(isolate, 42);
}

class ScriptMethodBindersTest : public testing::ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    g_calls = &calls_;
    v8_helpers::Dictionary target = v8_helpers::Dictionary::CreateEmpty(isolate());
    SetScriptMethodFirst(target, "nothing", &RecordNothing);
    SetScriptMethodSecond(target, "answer", &MakeAnswer);
    SetScriptMethodThird(target, "pair", &RecordPair);
    SetScriptMethodFourth(target, "one", &RecordOne);
    SetGlobal("target", target.GetHandle());
  }
  void TearDown() override {
    g_calls = nullptr;
    ScriptEngineTest::TearDown();
  }

  std::vector<std::string> calls_;
};

TEST_F(ScriptMethodBindersTest, EachMemberCallsItsFunction) {
  EXPECT_TRUE(RunScript("target.nothing()")->IsUndefined());
  EXPECT_EQ(RunScriptToString("target.answer()"), "42");
  EXPECT_TRUE(RunScript("target.pair('key', 'value')")->IsUndefined());
  // The doubled backslash leaves the escapes for the script parser to decode; the native function
  // then receives the two accented letters as UTF-8.
  RunScript("target.one('\\u00e9t\\u00e9')");
  EXPECT_EQ(calls_, (std::vector<std::string>{"nothing", "answer", "key=value", "été"}));
}

TEST_F(ScriptMethodBindersTest, TextArgumentsMustBeStrings) {
  struct Case {
    const char* call;
    // Counted from 1: in pair('key', {}) the object is the second argument, so the error must name
    // 2.
    int position;
  };
  constexpr Case kCases[] = {
      {"target.one(5)", 1},
      {"target.pair('key', {})", 2},
      {"target.pair(null, 'value')", 1},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.call);
    const std::string error = RunScriptExpectingException(test_case.call);
    // Searching backwards from index 0 can match only at the start, so this is a prefix test; the
    // rest of the message is left open.
    EXPECT_EQ(error.rfind("TypeError: " + std::string(v8_helpers::kArgumentErrorPrefix) +
                              std::to_string(test_case.position),
                          0),
              0u)
        << error;
  }
  // A missing argument gives a different error from one of the wrong type, with no position in it.
  EXPECT_EQ(RunScriptExpectingException("target.pair('only one')"),
            "TypeError: " + std::string(v8_helpers::kInsufficientArgumentsError));
  // Shows that a failed conversion keeps the native function from running, even when the first of
  // two arguments was fine.
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ScriptMethodBindersTest, BindingANameAgainReplacesTheFunction) {
  v8::HandleScope scope(isolate());
  v8_helpers::Dictionary target(isolate(), RunScript("target").As<v8::Object>());
  SetScriptMethodFourth(target, "one", &RecordOther);
  RunScript("target.one('x')");
  EXPECT_EQ(calls_, (std::vector<std::string>{"other:x"}));
}

TEST_F(ScriptMethodBindersTest, StringMapBecomesAnObject) {
  v8::HandleScope scope(isolate());
  SetGlobal("empty", StringMapToScriptObject(isolate(), {}));
  EXPECT_EQ(RunScriptToString("JSON.stringify(empty)"), "{}");

  // The entries are given as b, a, c but std::map sorts them, so the object lists a, b, c. The
  // empty text stays as a property.
  SetGlobal("made", StringMapToScriptObject(isolate(), {{"b", "2"}, {"a", "1"}, {"c", ""}}));
  EXPECT_EQ(RunScriptToString("JSON.stringify(made)"), R"({"a":"1","b":"2","c":""})");
}

TEST_F(ScriptMethodBindersTest, StringMapStopsAtAThrowingSetter) {
  v8::HandleScope scope(isolate());
  // Ordinary assignment consults the prototype chain, so setting b runs this setter instead of
  // creating an own property.
  RunScript(
      "Object.defineProperty(Object.prototype, 'b', {set() { throw new Error('refused'); }, "
      "configurable: true});");
  v8_helpers::TryCatch try_catch(isolate());
  v8::Local<v8::Object> made =
      StringMapToScriptObject(isolate(), {{"a", "1"}, {"b", "2"}, {"c", "3"}});
  EXPECT_TRUE(try_catch.HasCaught());
  // The caught exception is dropped and the setter removed before more script runs; a then remains
  // as the only property, with c never tried.
  try_catch.Reset();
  RunScript("delete Object.prototype.b;");
  SetGlobal("made", made);
  EXPECT_EQ(RunScriptToString("JSON.stringify(made)"), R"({"a":"1"})");
}

TEST_F(ScriptMethodBindersTest, ObjectSetNamedValueSetsTheObject) {
  v8::HandleScope scope(isolate());
  v8_helpers::Dictionary outer = v8_helpers::Dictionary::CreateEmpty(isolate());
  v8_helpers::Dictionary inner = v8_helpers::Dictionary::CreateEmpty(isolate());
  inner.Set("x", 1);
  EXPECT_TRUE(ObjectSetNamedValue(outer, "inner", inner));
  SetGlobal("outer", outer.GetHandle());
  EXPECT_EQ(RunScriptToString("outer.inner.x"), "1");
}

}  // namespace
}  // namespace brindlex
