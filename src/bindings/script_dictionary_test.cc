/*
 * Runs the dictionary templates against objects made by real script, so that presence tests,
 * getters, setters and conversions work together as they do for a caller. Reads are mostly table
 * rows, each starting from a default, which shows whether a failed get left the destination alone.
 * Writes are checked from the script side, by serialising the object or by letting a setter record
 * what it received. A small enumeration and a small URL type stand in for the types that the
 * enumeration and URL conversions accept.
 */
#include "src/bindings/script_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

enum class Side : int32_t { kLeft = 1, kRight = 2 };
// Rows stand in name order, "left" before "right"; the static_assert below stops the build if a
// new row breaks it.
constexpr auto kSideNames =
    std::to_array<NamedValue<Side>>({{"left", Side::kLeft}, {"right", Side::kRight}});
static_assert(IsSortedByName(kSideNames));

}  // namespace

// An explicit specialisation has to be declared in a namespace enclosing its template, so the
// unnamed namespace is closed before it and reopened after. With it, Side is read and written by
// name instead of by number.
template <>
struct ScriptEnumNames<Side> {
  static constexpr const auto& kTable = kSideNames;
};

namespace {

// Has what the URL conversion asks of a type: construction from text, is_valid() and href().
// Equality compares the stored text, so the tables can compare whole values, invalid ones
// included.
class SimpleUrl {
 public:
  SimpleUrl() = default;
  explicit SimpleUrl(std::string_view text) : href_(text) {}
  bool is_valid() const { return href_.starts_with("https://"); }
  const std::string& href() const { return href_; }
  bool operator==(const SimpleUrl&) const = default;

 private:
  std::string href_;
};

class ScriptDictionaryTest : public v8_helpers::testing::V8Test {
 protected:
  // Opens no handle scope of its own, because the returned dictionary holds a local handle that
  // must live in the caller's scope. EXPECT is used since ASSERT cannot return from a function
  // with a result; if the source gives no object, the dictionary comes back empty and later reads
  // fail.
  ScriptDictionary DictionaryFromScript(std::string_view source) {
    ScriptDictionary dictionary(isolate());
    EXPECT_TRUE(DictionaryFromValue(isolate(), RunScript(source), &dictionary)) << source;
    return dictionary;
  }

  // One row: a script object, a key, whether the get succeeds, and what the destination holds
  // afterwards (it starts as `initial`).
  template <typename T>
  struct GetCase {
    const char* object;
    bool found;
    T expected;
  };

  // T is named at each call, because the braced rows alone would not let it be deduced. Each row
  // gets its own handle scope and its own copy of `initial`, so nothing carries over from the row
  // before.
  template <typename T>
  void CheckGets(const T& initial, std::initializer_list<GetCase<T>> cases) {
    for (const GetCase<T>& test_case : cases) {
      SCOPED_TRACE(test_case.object);
      v8::HandleScope scope(isolate());
      ScriptDictionary dictionary = DictionaryFromScript(test_case.object);
      T value = initial;
      EXPECT_EQ(dictionary.Get("key", &value), test_case.found);
      EXPECT_EQ(value, test_case.expected);
    }
  }
};

TEST_F(ScriptDictionaryTest, GetKeepsDefaultsForMissingAndWronglyTypedKeys) {
  // Starting from true makes a default that was kept differ from a converted false. The last row
  // finds its key on the prototype, which the presence test accepts.
  CheckGets<bool>(true, {
                            {"({key: false})", true, false},
                            {"({key: 1})", true, true},
                            {"({key: 0})", true, false},
                            // Present but undefined reaches the conversion (falsy).
                            {"({key: undefined})", true, false},
                            {"({})", false, true},
                            {"({other: false})", false, true},
                            {"Object.create({key: false})", true, false},
                        });
  // Whole numbers within range are accepted: 5.5 has a fraction, and 2 ** 31 is 2147483648, one
  // more than int32_t can hold. Text is not parsed into a number.
  CheckGets<int32_t>(7, {
                            {"({key: -5})", true, -5},
                            {"({key: 5.5})", false, 7},
                            {"({key: '5'})", false, 7},
                            {"({key: 2 ** 31})", false, 7},
                            {"({})", false, 7},
                        });
  // Script's own coercion would turn '0.25' into 0.25 and null into 0; the conversion does
  // neither, so the default stays.
  CheckGets<double>(1.5, {
                             {"({key: 0.25})", true, 0.25},
                             {"({key: '0.25'})", false, 1.5},
                             {"({key: null})", false, 1.5},
                         });
  CheckGets<float>(1.5f, {
                             {"({key: 0.5})", true, 0.5f},
                             {"({key: true})", false, 1.5f},
                         });
  // An empty text is a value and replaces the default. A boxed String is an object, not a string
  // primitive, and is refused.
  CheckGets<std::string>("default", {
                                        {"({key: 'text'})", true, "text"},
                                        {"({key: ''})", true, ""},
                                        {"({key: 1})", false, "default"},
                                        {"({key: undefined})", false, "default"},
                                        {"({key: new String('boxed')})", false, "default"},
                                    });
  // The doubled backslash leaves the escape for the script engine to decode, while the expected
  // text is decoded by the C++ compiler.
  CheckGets<std::u16string>(u"default", {
                                            {"({key: '\\u00e9'})", true, u"\u00e9"},
                                            {"({key: []})", false, u"default"},
                                        });
  CheckGets<base::FilePath>(base::FilePath("/default"),
                            {
                                {"({key: '/chosen'})", true, base::FilePath("/chosen")},
                                // null means "no path": the default stays, and the get succeeds.
                                {"({key: null})", true, base::FilePath("/default")},
                                {"({key: ''})", true, base::FilePath()},
                                {"({key: undefined})", false, base::FilePath("/default")},
                                {"({key: 3})", false, base::FilePath("/default")},
                            });
  // One bad element refuses the whole list, and the "a" already seen must not show up in the
  // destination. A single text is not taken as a list of one.
  CheckGets<std::vector<std::string>>({"default"}, {
                                                       {"({key: ['a', 'b']})", true, {"a", "b"}},
                                                       {"({key: ['a', 2]})", false, {"default"}},
                                                       {"({key: 'a'})", false, {"default"}},
                                                   });
  // The script sees '/a\0b', whose escape is a NUL character, which a path in a list may not
  // contain.
  CheckGets<std::vector<base::FilePath>>({}, {
                                                 {"({key: ['/a']})", true, {base::FilePath("/a")}},
                                                 {"({key: ['/a\\0b']})", false, {}},
                                             });
  // Names match by exact case, and the number 2 is refused although it is the value of kRight.
  CheckGets<Side>(Side::kLeft, {
                                   {"({key: 'right'})", true, Side::kRight},
                                   {"({key: 'Right'})", false, Side::kLeft},
                                   {"({key: 2})", false, Side::kLeft},
                               });
  // 'nonsense' fails is_valid() yet the get succeeds, so a caller who needs a valid URL has to
  // test it after reading.
  CheckGets<SimpleUrl>(SimpleUrl("https://default.test"),
                       {
                           {"({key: 'https://a.test'})", true, SimpleUrl("https://a.test")},
                           {"({key: 'nonsense'})", true, SimpleUrl("nonsense")},
                           {"({key: 42})", false, SimpleUrl("https://default.test")},
                       });
}

TEST_F(ScriptDictionaryTest, ScriptValuesAndNestedDictionaries) {
  v8::HandleScope scope(isolate());
  ScriptDictionary options = DictionaryFromScript("({inner: {depth: 2}, raw: undefined, n: 3})");

  ScriptDictionary inner(isolate());
  ASSERT_TRUE(options.Get("inner", &inner));
  int32_t depth = 0;
  EXPECT_TRUE(inner.Get("depth", &depth));
  EXPECT_EQ(depth, 2);
  // The refused read leaves `inner` naming the object it had before.
  EXPECT_FALSE(options.Get("n", &inner)) << "a number is no dictionary";

  // Null differs from undefined, so a written undefined can be told from an untouched handle; it
  // is set again below for the absent key.
  v8::Local<v8::Value> raw = v8::Null(isolate());
  EXPECT_TRUE(options.Get("raw", &raw)) << "a value as is takes undefined too";
  EXPECT_TRUE(raw->IsUndefined());
  raw = v8::Null(isolate());
  EXPECT_FALSE(options.Get("absent", &raw));
  EXPECT_TRUE(raw->IsNull());
}

TEST_F(ScriptDictionaryTest, DictionaryFromValueTakesObjectsOfAnyKind) {
  struct Case {
    const char* source;
    bool converts;
  };
  // Arrays, functions and dates are objects to the engine; null, undefined and primitives, symbols
  // included, are not.
  const Case cases[] = {
      {"({})", true},        {"[1, 2]", true},  {"(function f() {})", true},
      {"new Date(0)", true}, {"null", false},   {"undefined", false},
      {"1", false},          {"'text'", false}, {"Symbol()", false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    // Beginning with a known object lets the last check prove that a refusal left the dictionary
    // as it was. Comparing the handles tests for the same object, not equal contents.
    v8::Local<v8::Object> previous = v8::Object::New(isolate());
    ScriptDictionary dictionary(isolate(), previous);
    v8::Local<v8::Value> value = RunScript(test_case.source);
    EXPECT_EQ(DictionaryFromValue(isolate(), value, &dictionary), test_case.converts);
    EXPECT_TRUE(dictionary.GetHandle() == (test_case.converts ? value : previous.As<v8::Value>()));
  }
}

TEST_F(ScriptDictionaryTest, KeyObjectGetHasNoPresenceTest) {
  v8::HandleScope scope(isolate());
  ScriptDictionary dictionary = DictionaryFromScript("({name: 'x'})");
  // Named strings are needed here: a key object only views its text, and its constructor from a
  // temporary is deleted.
  const std::string present = "name";
  const std::string absent = "missing";

  std::string text = "default";
  EXPECT_TRUE(ScriptDictionaryGet(dictionary, DictionaryKeyObject(present), &text));
  EXPECT_EQ(text, "x");
  text = "default";
  EXPECT_FALSE(ScriptDictionaryGet(dictionary, DictionaryKeyObject(absent), &text));
  EXPECT_EQ(text, "default");

  // Without the presence test an absent key reads as undefined, which is a boolean (false).
  bool flag = true;
  EXPECT_TRUE(ScriptDictionaryGet(dictionary, DictionaryKeyObject(absent), &flag));
  EXPECT_FALSE(flag);
  flag = true;
  // A plain std::string converts to string_view but not to a key object, whose constructor is
  // explicit, so this call picks the overload with the presence test.
  EXPECT_FALSE(ScriptDictionaryGet(dictionary, absent, &flag)) << "a constant key is tested first";
  EXPECT_TRUE(flag);
}

TEST_F(ScriptDictionaryTest, ThrowingGetterFailsTheGetAndReachesTheScript) {
  v8::HandleScope scope(isolate());
  ScriptDictionary dictionary =
      DictionaryFromScript("({get key() { throw new Error('getter failed'); }})");
  // Must be in place before the get, so that the getter's exception lands here. The presence test
  // does not run the getter; the read after it does.
  v8::TryCatch try_catch(isolate());
  std::string value = "default";
  EXPECT_FALSE(dictionary.Get("key", &value));
  EXPECT_EQ(value, "default");
  ASSERT_TRUE(try_catch.HasCaught());
  std::string message;
  // The exception is an Error object, which the string conversion refuses, so the engine's message
  // text is the fallback.
  ASSERT_TRUE(
      v8_helpers::ConvertFromV8(isolate(), try_catch.Exception(), &message) ||
      v8_helpers::ConvertFromV8(isolate(), try_catch.Message()->Get().As<v8::Value>(), &message));
  EXPECT_NE(message.find("getter failed"), std::string::npos);
}

TEST_F(ScriptDictionaryTest, SetWritesEachValueTypeInOrder) {
  v8::HandleScope scope(isolate());
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate());
  ScriptDictionary nested = ScriptDictionary::CreateEmpty(isolate());
  EXPECT_TRUE(nested.Set("inner", true));
  EXPECT_TRUE(result.Set("flag", false));
  EXPECT_TRUE(result.Set("count", -3));
  EXPECT_TRUE(result.Set("ratio", 0.5));
  EXPECT_TRUE(result.Set("name", std::string("n")));
  // T is deduced as an array of char here, so the general conversion handles it.
  EXPECT_TRUE(result.Set("literal", "l"));
  EXPECT_TRUE(result.Set("wide", std::u16string(u"w")));
  EXPECT_TRUE(result.Set("path", base::FilePath("/p")));
  EXPECT_TRUE(result.Set("names", std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(result.Set("paths", std::vector<base::FilePath>{base::FilePath("/q")}));
  EXPECT_TRUE(result.Set("side", Side::kRight));
  EXPECT_TRUE(result.Set("url", SimpleUrl("https://u.test/")));
  EXPECT_TRUE(result.Set("nested", nested));
  // v8::Null gives a handle to a primitive; the cast makes T the v8::Local<v8::Value> whose
  // conversion passes values through as they are.
  EXPECT_TRUE(result.Set("raw", v8::Local<v8::Value>(v8::Null(isolate()))));
  // The conversion gives an empty handle, so nothing is stored, and the JSON below has no
  // "unnamed" key.
  EXPECT_FALSE(result.Set("unnamed", static_cast<Side>(9))) << "a value without a name";

  SetGlobal("result", result.GetHandle());
  // JSON.stringify lists these keys in the order they were added, so the expected text also fixes
  // the order of the writes.
  EXPECT_EQ(RunScriptToString("JSON.stringify(result)"),
            R"({"flag":false,"count":-3,"ratio":0.5,"name":"n","literal":"l","wide":"w",)"
            R"("path":"/p","names":["a","b"],"paths":["/q"],"side":"right",)"
            R"("url":"https://u.test/","nested":{"inner":true},"raw":null})");

  // What was set reads back the same.
  Side side = Side::kLeft;
  EXPECT_TRUE(result.Get("side", &side));
  EXPECT_EQ(side, Side::kRight);
}

TEST_F(ScriptDictionaryTest, SetRunsSettersAndReportsTheirFailure) {
  v8::HandleScope scope(isolate());
  // The last expression is the result: an object with no properties of its own, whose setters sit
  // on its prototype. `seen` is global so that a later script can read it.
  ScriptDictionary dictionary = DictionaryFromScript(
      "globalThis.seen = [];"
      "const proto = {"
      "  set watched(value) { seen.push(value); },"
      "  set refused(value) { throw new Error('refused'); },"
      "};"
      "Object.create(proto)");
  EXPECT_TRUE(dictionary.Set("watched", 5));
  EXPECT_EQ(RunScriptToString("seen.join()"), "5");
  {
    // The block ends the TryCatch, which drops the caught exception before the test goes on.
    v8::TryCatch try_catch(isolate());
    EXPECT_FALSE(dictionary.Set("refused", 1));
    EXPECT_TRUE(try_catch.HasCaught()) << "the setter's exception stays for the script";
  }
}

TEST_F(ScriptDictionaryTest, DictionaryWithoutAnObjectReadsAndWritesNothing) {
  v8::HandleScope scope(isolate());
  ScriptDictionary empty(isolate());
  int32_t value = 4;
  EXPECT_FALSE(empty.Get("key", &value));
  EXPECT_EQ(value, 4);
  EXPECT_FALSE(empty.Set("key", 1));
  // Outside a Set, the converter turns a dictionary without an object into undefined, not into an
  // empty handle.
  EXPECT_TRUE(v8_helpers::ConvertToV8(isolate(), empty)->IsUndefined());
}

}  // namespace
}  // namespace brindlex
