/*
 * These tests build objects in script, then check what Dictionary reads from them, or write
 * through Dictionary and let script report what arrived. They cover typed reads, failed reads,
 * throwing accessors, assignment and the choice of values that convert. Each test runs on the
 * fixture's own isolate and context.
 */
#include "engine/v8/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"

namespace v8_helpers {
namespace {

class DictionaryTest : public testing::V8Test {
 protected:
  Dictionary FromScript(const char* script) {
    Dictionary dictionary(isolate());
    // A failed conversion is reported with its script but does not stop the test; the dictionary
    // returned is then still empty.
    EXPECT_TRUE(ConvertFromV8(isolate(), RunScript(script), &dictionary)) << script;
    return dictionary;
  }
};

TEST_F(DictionaryTest, GetsTypedValuesIncludingInheritedOnes) {
  // Object.assign returns its target, whose prototype is base, so "inherited" can be found only
  // through the prototype chain.
  Dictionary options = FromScript(
      "const base = {inherited: 'yes'};"
      "Object.assign(Object.create(base), {title: 'T', width: 800, tags: ['a', 'b']})");
  std::string title, inherited;
  int32_t width = 0;
  std::vector<std::string> tags;
  EXPECT_TRUE(options.Get("title", &title));
  EXPECT_TRUE(options.Get("width", &width));
  EXPECT_TRUE(options.Get("tags", &tags));
  EXPECT_TRUE(options.Get("inherited", &inherited));
  EXPECT_EQ(title, "T");
  EXPECT_EQ(width, 800);
  EXPECT_EQ(tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(inherited, "yes");
}

TEST_F(DictionaryTest, FailedGetLeavesTheDestinationAlone) {
  Dictionary options = FromScript("({width: 'wide', unset: undefined})");
  int32_t width = 5;
  std::string missing = "default";
  EXPECT_FALSE(options.Get("width", &width));
  EXPECT_FALSE(options.Get("missing", &missing));
  // Here the key exists, yet its value is undefined and does not convert to a string, the same
  // answer as for a key that is absent.
  EXPECT_FALSE(options.Get("unset", &missing));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(missing, "default");
  // A boolean reads a missing key as undefined, which is false.
  bool flag = true;
  EXPECT_TRUE(options.Get("missing", &flag));
  EXPECT_FALSE(flag);
}

TEST_F(DictionaryTest, ThrowingGetterFailsAndLeavesItsException) {
  Dictionary options = FromScript("({get bad() { throw new Error('getter'); }})");
  // Declared after FromScript, so a catch here can come only from the getter that Get runs.
  v8::TryCatch try_catch(isolate());
  std::string value;
  EXPECT_FALSE(options.Get("bad", &value));
  EXPECT_TRUE(try_catch.HasCaught());
}

TEST_F(DictionaryTest, SetIsAnOrdinaryAssignment) {
  Dictionary result = Dictionary::CreateEmpty(isolate());
  EXPECT_TRUE(result.Set("name", std::string("n")));
  EXPECT_TRUE(result.Set("count", 3));
  EXPECT_TRUE(result.Set("ratio", 0.5));
  EXPECT_TRUE(result.Set("list", std::vector<int32_t>{1, 2}));
  // The handle refers to the same object, so script sees the four properties, and JSON.stringify
  // lists them in the order they were set.
  SetGlobal("result", result.GetHandle());
  EXPECT_EQ(RunScriptToString("JSON.stringify(result)"),
            "{\"name\":\"n\",\"count\":3,\"ratio\":0.5,\"list\":[1,2]}");

  // The setters sit on the prototype and the object itself has no properties. Defining an own
  // property would bypass them, while an assignment runs them: setting "watched" to 7 pushes 7,
  // and seen.join() gives "7".
  Dictionary guarded = FromScript(
      "globalThis.seen = [];"
      "Object.create({set watched(v) { seen.push(v); }, set refused(v) { throw 1; }})");
  EXPECT_TRUE(guarded.Set("watched", 7));
  EXPECT_EQ(RunScriptToString("seen.join()"), "7");
  v8::TryCatch try_catch(isolate());
  EXPECT_FALSE(guarded.Set("refused", 1));
  EXPECT_TRUE(try_catch.HasCaught());
}

TEST_F(DictionaryTest, AnyObjectConvertsNothingElseDoes) {
  struct Case {
    const char* script;
    bool converts;
  } cases[] = {{"({})", true},       {"[]", true}, {"(() => 1)", true}, {"null", false},
               {"undefined", false}, {"1", false}, {"'text'", false}};
  for (const Case& c : cases) {
    // A fresh dictionary for each case lets IsEmpty show whether the conversion wrote to it.
    Dictionary dictionary(isolate());
    EXPECT_EQ(ConvertFromV8(isolate(), RunScript(c.script), &dictionary), c.converts) << c.script;
    EXPECT_EQ(dictionary.IsEmpty(), !c.converts) << c.script;
  }
  Dictionary empty(isolate());
  std::string value;
  EXPECT_FALSE(empty.Get("anything", &value));
  EXPECT_FALSE(empty.Set("anything", 1));
}

}  // namespace
}  // namespace v8_helpers
