/*
 * Tests the list conversions in both directions against values made by running script. Tables pair
 * a script source with the expected result, and each list that converts is also sent back to
 * script and read again. The remaining tests cover what a table cannot show: a getter that throws,
 * setters on Array.prototype, and an element conversion that yields nothing.
 */
#include "src/bindings/script_list_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class ScriptListConverterTest : public v8_helpers::testing::V8Test {};

// One table row. For a source that must fail, `expected` holds the list's earlier contents, so a
// single comparison checks both the converted result and the untouched destination.
template <typename Text>
struct ListCase {
  const char* source;
  bool converts;
  std::vector<Text> expected;
};

TEST_F(ScriptListConverterTest, StringListFromValueTable) {
  const std::vector<std::string> previous = {"previous"};
  const ListCase<std::string> cases[] = {
      {"['a', 'b c', '']", true, {"a", "b c", ""}},
      {"['\\u00e9']", true, {"\xc3\xa9"}},
      {"[]", true, {}},
      // One bad element fails the whole list and keeps the previous one.
      {"['a', 1]", false, previous},
      {"['a', null]", false, previous},
      {"['a', new String('b')]", false, previous},
      // A hole reads as undefined.
      {"['a', , 'c']", false, previous},
      {"'a'", false, previous},
      {"({length: 1, 0: 'a'})", false, previous},
      {"new Set(['a'])", false, previous},
      // Longer than any dense array: refused without walking it.
      {"(() => { const a = []; a.length = 2 ** 32 - 1; return a; })()", false, previous},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    // A scope for each case releases its handles before the next source runs.
    v8::HandleScope scope(isolate());
    // Starting from a non-empty list shows that success replaces the contents instead of
    // appending: "[]" must leave nothing, not "previous".
    std::vector<std::string> list = previous;
    EXPECT_EQ(StringListFromValue(isolate(), RunScript(test_case.source), &list),
              test_case.converts);
    EXPECT_EQ(list, test_case.expected);
    if (test_case.converts) {
      std::vector<std::string> back;
      // The round trip goes through a new script array, so it checks StringListToValue without a
      // table of its own.
      EXPECT_TRUE(StringListFromValue(isolate(), StringListToValue(isolate(), list), &back));
      EXPECT_EQ(back, list);
    }
  }
}

// The lone surrogate 0xd800 is the case that matters: a UTF-8 list would turn it into U+FFFD,
// while here it must survive both directions as one code unit.
TEST_F(ScriptListConverterTest, Utf16ListFromValueKeepsCodeUnits) {
  const std::vector<std::u16string> previous = {u"previous"};
  const ListCase<std::u16string> cases[] = {
      {"['a', '\\ud800', '\\u00e9']", true, {u"a", std::u16string(1, char16_t{0xd800}), u"\u00e9"}},
      {"[]", true, {}},
      {"['a', 2]", false, previous},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    std::vector<std::u16string> list = previous;
    EXPECT_EQ(Utf16ListFromValue(isolate(), RunScript(test_case.source), &list),
              test_case.converts);
    EXPECT_EQ(list, test_case.expected);
    if (test_case.converts) {
      std::vector<std::u16string> back;
      EXPECT_TRUE(Utf16ListFromValue(isolate(), Utf16ListToValue(isolate(), list), &back));
      EXPECT_EQ(back, list);
    }
  }
}

TEST_F(ScriptListConverterTest, ThrowingElementGetterFailsTheListAndReachesTheScript) {
  v8::HandleScope scope(isolate());
  // The script's last expression is the array itself, so that is what RunScript returns. Element 0
  // is still a plain 'a' and converts; the failure comes at index 1, after one element has already
  // been collected.
  v8::Local<v8::Value> array = RunScript(
      "const tricky = ['a', 'b'];"
      "Object.defineProperty(tricky, 1, {get() { throw new Error('element 1'); }});"
      "tricky");
  std::vector<std::string> list = {"previous"};
  // Opened before the conversion so that the getter's exception is caught here and can be
  // inspected.
  v8::TryCatch try_catch(isolate());
  EXPECT_FALSE(StringListFromValue(isolate(), array, &list));
  EXPECT_EQ(list, std::vector<std::string>{"previous"});
  ASSERT_TRUE(try_catch.HasCaught());
  std::string message;
  ASSERT_TRUE(
      v8_helpers::ConvertFromV8(isolate(), try_catch.Message()->Get().As<v8::Value>(), &message));
  // The engine's message object adds the "Uncaught " prefix to the error's own text.
  EXPECT_EQ(message, "Uncaught Error: element 1");
}

TEST_F(ScriptListConverterTest, ArraysToScriptIgnorePrototypeSetters) {
  v8::HandleScope scope(isolate());
  // An ordinary store to index 0 of an array without that element would call this setter. The
  // array is built only afterwards, so `intercepted` would have one entry if elements were
  // assigned instead of defined.
  RunScript(
      "globalThis.intercepted = [];"
      "Object.defineProperty(Array.prototype, '0', {"
      "  set(value) { intercepted.push(value); }, configurable: true});");
  SetGlobal("list", StringListToValue(isolate(), {"first", "second"}));
  EXPECT_EQ(RunScriptToString("JSON.stringify(list) + ' ' + intercepted.length"),
            R"(["first","second"] 0)");
  // Takes the setter off the shared prototype again, which works only because it was defined as
  // configurable.
  RunScript("delete Array.prototype[0]");
}

TEST_F(ScriptListConverterTest, AnElementThatCannotBeMadeEmptiesTheArray) {
  v8::HandleScope scope(isolate());
  int calls = 0;
  // Element 1 converts, element 2 returns an empty handle, and element 3 is never reached, hence
  // two calls.
  v8::Local<v8::Value> array = ScriptArrayFromList(
      isolate(), std::vector<int>{1, 2, 3}, [&calls](v8::Isolate* isolate, int element) {
        ++calls;
        if (element == 2)
          return v8::Local<v8::Value>();
        return v8::Local<v8::Value>(v8::Integer::New(isolate, element));
      });
  EXPECT_TRUE(array.IsEmpty());
  EXPECT_EQ(calls, 2) << "conversion stops at the first element that fails";

  // An empty list is not a failure: it gives a real array of length 0, unlike the empty handle
  // above.
  SetGlobal("empty", StringListToValue(isolate(), {}));
  EXPECT_EQ(RunScriptToString("Array.isArray(empty) && empty.length"), "0");
}

}  // namespace
}  // namespace brindlex
