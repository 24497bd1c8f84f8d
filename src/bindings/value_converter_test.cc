/*
 * Runs script expressions through the value conversion and compares the results with JSON text,
 * native values or script checks. The table covers what JSON can express, in both directions.
 * Binary data, the depth limit, dictionary-only conversion, inherited setters and termination have
 * tests of their own. Destinations are mostly filled beforehand where a failure is expected, to
 * show that it leaves them alone.
 */
#include "src/bindings/value_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "engine/base/json_reader.h"
#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/try_catch.h"

namespace brindlex {
namespace {

class ValueConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Publishes the value as a global so that the engine's own JSON.stringify describes it; each
  // call replaces the previous one.
  std::string Stringify(v8::Local<v8::Value> value) {
    SetGlobal("converted", value);
    return RunScriptToString("JSON.stringify(converted)");
  }
};

struct ConversionCase {
  const char* name;
  const char* script;
  // The generic value as JSON, which is also what JSON.stringify gives for the value converted
  // back to script; null when the script value has no generic value.
  const char* native_json;
};

// The JSON must match the round trip character for character. Keys are therefore in sorted order,
// not in the order of the script (list, empty, nothing becomes empty, list, nothing), and numbers
// are spelled as script prints them: 3.0 as 3, -1e300 as -1e+300.
constexpr ConversionCase kConversionCases[] = {
    {"null", "null", "null"},
    {"booleans", "[true, false]", "[true,false]"},
    {"32-bit integers", "[0, -7, 2147483647, -2147483648, 3.0]", "[0,-7,2147483647,-2147483648,3]"},
    {"other numbers are doubles", "[1.5, 2147483648, -1e300]", "[1.5,2147483648,-1e+300]"},
    {"strings", "['', 'plain', '\\u00e9t\\u00e9 \\u2603']", "[\"\",\"plain\",\"été ☃\"]"},
    {"nested records", "({list: [1, {deep: ['x']}], empty: {}, nothing: null})",
     "{\"empty\":{},\"list\":[1,{\"deep\":[\"x\"]}],\"nothing\":null}"},
    {"holes and values without a generic value are null in lists",
     "[1, , undefined, () => 1, Symbol('s'), 1n, NaN, Infinity]",
     "[1,null,null,null,null,null,null,null]"},
    {"properties without a generic value are left out",
     "({u: undefined, f() {}, s: Symbol('s'), b: 1n, nan: NaN, kept: 1})", "{\"kept\":1}"},
    {"index keys become texts", "({2: 'two', b: 'bee'})", "{\"2\":\"two\",\"b\":\"bee\"}"},
    {"only own enumerable string keys",
     "Object.defineProperty(Object.assign(Object.create({inherited: 1}), {[Symbol('k')]: 2, "
     "own: 3}), 'hidden', {value: 4})",
     "{\"own\":3}"},
    {"getters run, a throwing one reads as null",
     "({get fine() { return 5; }, get broken() { throw new Error('no'); }})",
     "{\"broken\":null,\"fine\":5}"},
    {"objects without own properties are empty dictionaries",
     "[new Date(5), /re/g, new Map([[1, 2]]), new Boolean(true)]", "[{},{},{},{}]"},
    {"a cycle is cut with null",
     "(() => { const o = {a: 1}; o.self = o; o.list = [o]; return o; })()",
     "{\"a\":1,\"list\":[null],\"self\":null}"},
    {"a shared object is converted where it appears",
     "(() => { const shared = {v: 1}; return [shared, {again: shared}]; })()",
     "[{\"v\":1},{\"again\":{\"v\":1}}]"},
    {"sparse arrays too long to walk are left out",
     "(() => { const a = [1]; a.length = 2 ** 32 - 1; return {a, kept: true}; })()",
     "{\"kept\":true}"},
    {"undefined", "undefined", nullptr},
    {"functions", "(function f() {})", nullptr},
    {"symbols", "Symbol('s')", nullptr},
    {"BigInts", "10n", nullptr},
    {"non-finite numbers", "-Infinity", nullptr},
};

TEST_F(ValueConverterTest, ScriptToNativeToScript) {
  for (const ConversionCase& test_case : kConversionCases) {
    SCOPED_TRACE(test_case.name);
    v8::HandleScope scope(isolate());
    base::Value native("untouched");
    // Spans both the script and the conversion, so the row with a throwing getter also shows that
    // its exception does not get out.
    v8_helpers::TryCatch try_catch(isolate());
    const bool converted = ScriptToNativeValue(isolate(), RunScript(test_case.script), &native);
    EXPECT_FALSE(try_catch.HasCaught());
    // Rows without JSON must fail and leave the marker in place; there is nothing to convert back.
    if (!test_case.native_json) {
      EXPECT_FALSE(converted);
      EXPECT_EQ(native, base::Value("untouched"));
      continue;
    }
    ASSERT_TRUE(converted);
    std::optional<base::Value> expected = base::JSONReader::Read(test_case.native_json);
    ASSERT_TRUE(expected) << test_case.native_json;
    EXPECT_EQ(native, *expected);
    EXPECT_EQ(Stringify(NativeValueToScript(isolate(), native)), test_case.native_json);
  }
}

TEST_F(ValueConverterTest, BinaryDataIsCopied) {
  v8::HandleScope scope(isolate());
  // The view starts one byte into a five-byte buffer. The 9s on either side would show up if its
  // offset or length were ignored.
  base::Value native;
  ASSERT_TRUE(ScriptToNativeValue(
      isolate(), RunScript("new Uint8Array([9, 1, 2, 3, 9]).subarray(1, 4)"), &native));
  ASSERT_TRUE(native.is_blob());
  EXPECT_EQ(native.GetBlob(), (base::Value::BlobStorage{1, 2, 3}));
  // The element 0x0201 is stored low byte first on a little-endian machine, which gives {1, 2}.
  ASSERT_TRUE(
      ScriptToNativeValue(isolate(), RunScript("new Uint16Array([0x0201]).buffer"), &native));
  EXPECT_EQ(native.GetBlob(), (base::Value::BlobStorage{1, 2}));

  SetGlobal("back", NativeValueToScript(isolate(), base::Value(base::Value::BlobStorage{4, 5})));
  EXPECT_TRUE(
      RunScript("back instanceof ArrayBuffer && new Uint8Array(back).join() === '4,5'")->IsTrue());
}

TEST_F(ValueConverterTest, DeepNestingIsCutOff) {
  v8::HandleScope scope(isolate());
  base::Value native;
  ASSERT_TRUE(ScriptToNativeValue(
      isolate(),
      RunScript("(() => { let v = 'leaf'; for (let i = 0; i < 5000; ++i) v = [v]; "
                "return v; })()"),
      &native));
  // The outermost array is read with an empty path and the 100th with 99 entries. The 101st meets
  // a full path and has no value, so the 100th list holds null: 100 lists, then NONE.
  int depth = 0;
  const base::Value* level = &native;
  while (level->is_list()) {
    ASSERT_EQ(level->GetList().size(), 1u);
    level = &level->GetList()[0];
    ++depth;
  }
  EXPECT_EQ(depth, kMaxValueConversionDepth);
  EXPECT_TRUE(level->is_none());
}

TEST_F(ValueConverterTest, DictionaryConversionWantsAnObjectRecord) {
  struct DictionaryCase {
    const char* script;
    bool converts;
  };
  constexpr DictionaryCase kCases[] = {
      {"({a: 1, b: 'two'})", true},
      {"({})", true},
      {"new Date(1)", true},
      {"[1, 2]", false},
      {"null", false},
      {"'text'", false},
      {"new Uint8Array(2)", false},
      {"undefined", false},
  };
  for (const DictionaryCase& test_case : kCases) {
    SCOPED_TRACE(test_case.script);
    v8::HandleScope scope(isolate());
    base::Value::Dict dict;
    // Marks the old contents. The key survives a failed conversion and is gone after a successful
    // one, because the dictionary is replaced, not merged into.
    dict.Set("before", true);
    EXPECT_EQ(ScriptToNativeDictionary(isolate(), RunScript(test_case.script), &dict),
              test_case.converts);
    EXPECT_EQ(dict.contains("before"), !test_case.converts);
  }
  v8::HandleScope scope(isolate());
  base::Value::Dict dict;
  // The table checks only success or failure; this looks at the converted entries themselves.
  ASSERT_TRUE(ScriptToNativeDictionary(isolate(), RunScript("({a: 1, b: 'two'})"), &dict));
  EXPECT_EQ(dict.FindInt("a"), 1);
  ASSERT_TRUE(dict.FindString("b"));
  EXPECT_EQ(*dict.FindString("b"), "two");
}

TEST_F(ValueConverterTest, NativeDictionariesDefineTheirProperties) {
  v8::HandleScope scope(isolate());
  // With this setter on the prototype, a plain assignment of trap would call it and create no
  // property of its own. It is configurable so that the delete at the end works.
  RunScript(
      "globalThis.intercepted = false;"
      "Object.defineProperty(Object.prototype, 'trap', {set() { intercepted = true; }, "
      "configurable: true});");
  base::Value::Dict dict;
  dict.Set("trap", 1);
  dict.Set("zeta", "last");
  dict.Set("alpha", "first");
  SetGlobal("made", NativeValueToScript(isolate(), base::Value(std::move(dict))));
  // The entries went in as trap, zeta, alpha; the expected text has them in key order, with trap
  // as an own property.
  EXPECT_EQ(RunScriptToString("String(intercepted) + ' ' + made.trap + ' ' + Object.keys(made)"),
            "false 1 alpha,trap,zeta");
  RunScript("delete Object.prototype.trap;");
}

// Set by the native function of the termination test.
std::optional<bool> g_converted;

TEST_F(ValueConverterTest, TerminationInAGetterFailsTheConversion) {
  v8::HandleScope scope(isolate());
  SetGlobal("terminate",
            v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
              info.GetIsolate()->TerminateExecution();
            }).ToLocalChecked());
  // A V8 callback is a plain function pointer, so the lambda cannot capture and hands its result
  // over through the global.
  SetGlobal("convert",
            v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
              base::Value native;
              g_converted = ScriptToNativeValue(info.GetIsolate(), info[0], &native);
            }).ToLocalChecked());
  // Cleared so that a result left from an earlier run cannot satisfy the check below.
  g_converted.reset();
  v8::TryCatch try_catch(isolate());
  // TerminateExecution() only requests the stop. The endless loop after it keeps the getter from
  // returning before the engine acts on the request.
  std::ignore =
      v8::Script::Compile(
          context(), v8_helpers::StringToV8(isolate(),
                                            "convert({get stops() { terminate(); for (;;) {} }});"
                                            "globalThis.ranOn = true;"))
          .ToLocalChecked()
          ->Run(context());
  // The termination went on through the script that asked for the conversion.
  EXPECT_TRUE(try_catch.HasTerminated());
  // Withdraws a termination that may still be pending, which would otherwise stop the RunScript()
  // below.
  isolate()->CancelTerminateExecution();
  // An empty optional does not equal false, so this also proves that the conversion returned to
  // its caller.
  EXPECT_EQ(g_converted, false);
  // The assignment after convert() must not have run: a conversion that swallowed the termination
  // would have let the script go on to it.
  EXPECT_TRUE(RunScript("globalThis.ranOn === undefined")->IsTrue());
}

}  // namespace
}  // namespace brindlex
