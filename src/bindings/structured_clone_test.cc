/*
 * Tests serialising script values to messages and reading them back on a live isolate, with both
 * values and checks written as script text. The fixture's helpers turn source into a message or
 * its bytes, feed raw bytes to the reader, or collect the exception of a refused value. Results
 * that are checked in script are first published with SetGlobal, mostly as `copy`, and then an
 * expression over them is evaluated. The two directions fail differently: serialising returns
 * false with an exception, while reading gives null with none.
 */
#include "src/bindings/structured_clone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/try_catch.h"

namespace brindlex {
namespace {

// DeserializeBytes() opens no HandleScope, so the handle it returns lives in its caller's scope.
// The other helpers return messages, bytes or text, which hold no handles, and open scopes of
// their own.
class StructuredCloneTest : public v8_helpers::testing::V8Test {
 protected:
  // Serialises `source`'s value; fails the test when that throws.
  StructuredCloneMessage Serialize(std::string_view source) {
    v8::HandleScope scope(isolate());
    StructuredCloneMessage message;
    // Opened before serialising, so that an exception is held here and its text can go into the
    // failure message.
    v8_helpers::TryCatch try_catch(isolate());
    EXPECT_TRUE(SerializeScriptValue(isolate(), RunScript(source), &message))
        << source << ": " << try_catch.GetExceptionText();
    return message;
  }

  std::vector<uint8_t> SerializedBytes(std::string_view source) {
    StructuredCloneMessage message = Serialize(source);
    // Copied out, since the view would dangle once the local message is destroyed.
    return {message.encoded_message.begin(), message.encoded_message.end()};
  }

  // Deserialises `bytes` and says whether that left an exception behind.
  v8::Local<v8::Value> DeserializeBytes(const std::vector<uint8_t>& bytes, bool* threw) {
    StructuredCloneMessage message;
    // Sets the bytes only; the sender's agent cluster id keeps its default value in these
    // messages.
    message.CopyEncodedMessage(bytes);
    v8_helpers::TryCatch try_catch(isolate());
    v8::Local<v8::Value> value = DeserializeScriptValue(isolate(), message);
    *threw = try_catch.HasCaught();
    return value;
  }

  // The text of the exception that serialising `source`'s value throws; checks that the message
  // it was given stays as it was.
  std::string SerializationError(std::string_view source) {
    v8::HandleScope scope(isolate());
    // The value is made before the TryCatch opens, so the returned text can only come from
    // serialising it.
    v8::Local<v8::Value> value = RunScript(source);
    StructuredCloneMessage message;
    // Stands for an earlier use of the message. Checking the address as well as the contents also
    // catches a message that was rebuilt with equal bytes.
    const std::vector<uint8_t> earlier = {1, 2, 3};
    message.CopyEncodedMessage(earlier);
    const uint8_t* earlier_data = message.encoded_message.data();

    v8_helpers::TryCatch try_catch(isolate());
    EXPECT_FALSE(SerializeScriptValue(isolate(), value, &message)) << source;
    EXPECT_EQ(message.encoded_message.data(), earlier_data) << source;
    EXPECT_TRUE(std::equal(message.encoded_message.begin(), message.encoded_message.end(),
                           earlier.begin(), earlier.end()))
        << source;
    return try_catch.GetExceptionText();
  }
};

// One row of the round-trip table. `check` runs as script, with the value and its copy as the
// globals `original` and `copy`.
struct RoundTripCase {
  const char* name;
  // Makes the value.
  const char* value;
  // True when `copy` is a faithful copy of `original`.
  const char* check;
};

// Some checks are stricter than they look: Object.is tells -0 from 0, and `copy !== original`
// rules out getting the same object back. The Int16Array row covers 3 elements of 2 bytes from
// offset 4, bytes 4 to 9, yet its whole 16-byte buffer must come along.
constexpr RoundTripCase kRoundTripCases[] = {
    {"undefined", "undefined", "copy === undefined"},
    {"null", "null", "copy === null"},
    {"true", "true", "copy === true"},
    {"false", "false", "copy === false"},
    {"small integer", "42", "copy === 42"},
    {"negative zero", "-0", "Object.is(copy, -0)"},
    {"NaN", "NaN", "Number.isNaN(copy)"},
    {"double", "1.5e300", "copy === 1.5e300"},
    {"large integer", "2 ** 53", "copy === 2 ** 53"},
    {"BigInt", "123456789012345678901234567890n", "copy === 123456789012345678901234567890n"},
    {"empty string", "''", "copy === ''"},
    {"one-byte string", "'plain text'", "copy === 'plain text'"},
    {"two-byte string", "'gr\\u00fc\\u00dfe \\u2603 \\ud83d\\ude00'",
     "copy === 'gr\\u00fc\\u00dfe \\u2603 \\ud83d\\ude00'"},
    {"boxed primitives", "[new String('s'), new Number(3), new Boolean(false)]",
     "copy[0] instanceof String && copy[0].valueOf() === 's' && copy[1].valueOf() === 3 && "
     "copy[2].valueOf() === false"},
    {"date", "new Date(1234567890123)", "copy instanceof Date && copy.getTime() === 1234567890123"},
    {"invalid date", "new Date(NaN)", "copy instanceof Date && Number.isNaN(copy.getTime())"},
    {"regexp", "/a+(b)?c/giu",
     "copy instanceof RegExp && copy.source === 'a+(b)?c' && copy.flags === 'giu'"},
    {"map", "new Map([[1, 'one'], ['key', {nested: true}]])",
     "copy instanceof Map && copy.size === 2 && copy.get(1) === 'one' && "
     "copy.get('key').nested === true"},
    {"set", "new Set([1, 'two', 3])",
     "copy instanceof Set && copy.size === 3 && copy.has(1) && copy.has('two') && copy.has(3)"},
    {"array buffer", "new Uint8Array([1, 2, 255]).buffer",
     "copy instanceof ArrayBuffer && new Uint8Array(copy).join() === '1,2,255'"},
    {"typed array", "new Float64Array([0.5, -2, Infinity])",
     "copy instanceof Float64Array && copy.join() === '0.5,-2,Infinity'"},
    {"typed array over part of a buffer", "new Int16Array(new ArrayBuffer(16), 4, 3).fill(-7)",
     "copy instanceof Int16Array && copy.length === 3 && copy.byteOffset === 4 && "
     "copy.buffer.byteLength === 16 && copy.join() === '-7,-7,-7'"},
    {"data view", "new DataView(new Uint8Array([9, 8, 7]).buffer, 1)",
     "copy instanceof DataView && copy.byteLength === 2 && copy.getUint8(0) === 8"},
    {"error", "new RangeError('out of range')",
     "copy instanceof RangeError && copy.message === 'out of range'"},
    {"nested objects and arrays", "({list: [1, {deep: [2, 3]}], text: 'x', empty: {}})",
     "copy.list[1].deep[1] === 3 && copy.text === 'x' && Object.keys(copy.empty).length === 0"},
    {"sparse array", "[1, , 3]", "copy.length === 3 && !(1 in copy) && copy[2] === 3"},
    {"cyclic object", "(() => { const o = {name: 'o'}; o.self = o; return o; })()",
     "copy !== original && copy.self === copy && copy.name === 'o'"},
    {"cycle through an array and a map",
     "(() => { const a = []; const m = new Map([['a', a]]); a.push(m); return a; })()",
     "copy[0].get('a') === copy"},
    {"shared reference", "(() => { const shared = {}; return [shared, shared]; })()",
     "copy[0] === copy[1] && copy[0] !== original[0]"},
};

TEST_F(StructuredCloneTest, RoundTripsKeepTheValue) {
  for (const RoundTripCase& test_case : kRoundTripCases) {
    SCOPED_TRACE(test_case.name);
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> original = RunScript(test_case.value);
    StructuredCloneMessage message;
    // An ASSERT, as there is nothing to read back after a failure; the check at the end is an
    // EXPECT, so the remaining rows still run.
    ASSERT_TRUE(SerializeScriptValue(isolate(), original, &message));
    v8::Local<v8::Value> copy = DeserializeScriptValue(isolate(), message);
    // Both globals are overwritten on each pass, so a check sees its own row's pair.
    SetGlobal("original", original);
    SetGlobal("copy", copy);
    EXPECT_TRUE(RunScript(test_case.check)->IsTrue()) << test_case.check;
  }
}

TEST_F(StructuredCloneTest, MessageStartsWithTheEnvelopeAndTheEngineHeader) {
  for (const char* source : {"undefined", "({a: 1})", "new Uint8Array(4)"}) {
    SCOPED_TRACE(source);
    const std::vector<uint8_t> bytes = SerializedBytes(source);
    // Two envelope bytes, then the engine's tag and version, make four the minimum; stopping here
    // also keeps the indexing below in range.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    // The envelope version, 19. Below 128 a varint takes one byte, so the engine's part starts at
    // index 2.
    EXPECT_EQ(bytes[1], 0x13);
    // The engine's version tag; its version follows.
    EXPECT_EQ(bytes[2], 0xFF);
  }
}

TEST_F(StructuredCloneTest, TextObjectMessagesReadAsTheEnginesOwn) {
  // Written without the engine; read by it as {key: text}, with a long text's length taking more
  // than one varint byte.
  const std::string long_text(300, 'x');
  for (std::string_view text : {std::string_view("Reply was never sent"), std::string_view(""),
                                std::string_view(long_text)}) {
    v8::HandleScope scope(isolate());
    StructuredCloneMessage message = MakeTextObjectMessage("error", text);
    EXPECT_EQ(message.sender_agent_cluster_id, GetProcessAgentClusterId());
    SetGlobal("copy", DeserializeScriptValue(isolate(), message));
    // The texts hold nothing that JSON would escape, so the expected string can be put together by
    // plain concatenation.
    EXPECT_EQ(RunScriptToString("JSON.stringify(copy)"),
              "{\"error\":\"" + std::string(text) + "\"}");
  }
}

TEST_F(StructuredCloneTest, MessageOwnsItsBytesAndNamesTheSender) {
  StructuredCloneMessage message = Serialize("'some text'");
  // The same address and size mean that the view covers exactly the buffer the message owns.
  EXPECT_EQ(message.encoded_message.data(), message.owned_encoded_message.data());
  EXPECT_EQ(message.encoded_message.size(), message.owned_encoded_message.size());
  EXPECT_EQ(message.sender_agent_cluster_id, GetProcessAgentClusterId());

  // The view survives a move; the moved-from message has nothing left.
  const uint8_t* bytes = message.encoded_message.data();
  StructuredCloneMessage moved = std::move(message);
  EXPECT_EQ(moved.encoded_message.data(), bytes);
  EXPECT_TRUE(message.encoded_message.empty());  // NOLINT(bugprone-use-after-move)
  v8::HandleScope scope(isolate());
  // Reads through the moved message, to show that the bytes are still usable and not just that the
  // pointer is equal.
  SetGlobal("copy", DeserializeScriptValue(isolate(), moved));
  EXPECT_TRUE(RunScript("copy === 'some text'")->IsTrue());
}

TEST_F(StructuredCloneTest, UncloneableValuesThrowTheFixedError) {
  const std::string expected = "Error: " + std::string(kValueCannotBeClonedError);
  // Functions and symbols appear both at the top level and inside an object, array or map, since
  // the refusal must also come through from a nested value. The getter row throws a TypeError of
  // its own, which must be replaced by the fixed error too.
  for (const char* source : {
           "(function named() {})",
           "Symbol('tag')",
           "({callback: () => 1})",
           "[1, Math.max]",
           "new Map([['key', Symbol.iterator]])",
           "({get broken() { throw new TypeError('from the getter'); }})",
           "new WeakMap()",
           "Promise.resolve(1)",
       }) {
    SCOPED_TRACE(source);
    EXPECT_EQ(SerializationError(source), expected);
  }
}

// Set by the native function of the termination test.
std::optional<bool> g_serialized;

TEST_F(StructuredCloneTest, TerminationIsNotTurnedIntoTheCloningError) {
  v8::HandleScope scope(isolate());
  SetGlobal("terminate",
            v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
              // This only requests termination; the getter's endless loop keeps it from returning
              // a value before the engine acts on the request.
              info.GetIsolate()->TerminateExecution();
            }).ToLocalChecked());
  SetGlobal("send",
            v8::Function::New(context(), [](const v8::FunctionCallbackInfo<v8::Value>& info) {
              StructuredCloneMessage message;
              // The result goes through a global because v8::Function::New takes a plain function
              // pointer, so the lambda cannot capture a local.
              g_serialized = SerializeScriptValue(info.GetIsolate(), info[0], &message);
            }).ToLocalChecked());
  // An empty optional does not equal false, so the comparison below also fails if `send` never
  // stored a result.
  g_serialized.reset();
  v8::TryCatch try_catch(isolate());
  // The run ends by termination and gives no value. The script's own catch block would record a
  // catchable error in `caught`.
  std::ignore = v8::Script::Compile(context(),
                                    v8_helpers::StringToV8(
                                        isolate(),
                                        "try { send({get stops() { terminate(); for (;;) {} }}); } "
                                        "catch (error) { globalThis.caught = String(error); }"))
                    .ToLocalChecked()
                    ->Run(context());
  // No cloning error that a script could catch: the termination went on.
  EXPECT_TRUE(try_catch.HasTerminated());
  // Lets the isolate run script again, which the last check needs.
  isolate()->CancelTerminateExecution();
  EXPECT_EQ(g_serialized, false);
  EXPECT_TRUE(RunScript("globalThis.caught === undefined")->IsTrue());
}

TEST_F(StructuredCloneTest, NativeObjectWithoutCodecIsRefused) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::ObjectTemplate> native_template = v8::ObjectTemplate::New(isolate());
  // The internal field is what sets this object apart from the plain one at the end of the test,
  // which is made the same way without it.
  native_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> native = native_template->NewInstance(context()).ToLocalChecked();
  // The field takes an aligned pointer, and the fixture's own address serves as one.
  native->SetAlignedPointerInInternalField(0, this);
  SetGlobal("native", native);
  // Nested in a plain object, so the native one is met part-way through a value.
  EXPECT_EQ(SerializationError("({inside: native})"),
            "Error: " + std::string(kValueCannotBeClonedError));

  // An object made from a template without internal fields is a plain object.
  SetGlobal("plain", v8::ObjectTemplate::New(isolate())->NewInstance(context()).ToLocalChecked());
  // Serialize() itself fails the test if this throws, so its result can be dropped.
  Serialize("plain");
}

TEST_F(StructuredCloneTest, EnvelopesFromVersion21OnCarryATrailerReference) {
  std::vector<uint8_t> body = SerializedBytes("'value'");
  // Removes the envelope 0xFF 0x13, so that each case below can put its own in front of the same
  // body.
  body.erase(body.begin(), body.begin() + 2);  // the engine's header and the value

  struct EnvelopeCase {
    const char* name;
    std::vector<uint8_t> envelope;
    bool reads;
  };
  // The tag 0xFE and twelve filler bytes: 13 bytes to get past before the engine's header.
  const std::vector<uint8_t> trailer = {0xFE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<uint8_t> v21 = {0xFF, 21};
  v21.insert(v21.end(), trailer.begin(), trailer.end());
  // The low seven bits of 300 are 0x2C, sent first with the continuation bit as 0xAC; the
  // remaining 2 follows, as 2 * 128 + 44 = 300. A reader that took the version as a single byte
  // would look for the trailer one byte too early.
  std::vector<uint8_t> v300 = {0xFF, 0xAC, 0x02};  // varint 300
  v300.insert(v300.end(), trailer.begin(), trailer.end());
  std::vector<uint8_t> v21_other_tag = v21;
  // Index 2 comes right after 0xFF and the one-byte version. Nothing else differs from the
  // readable version 21 case, so the tag alone causes the refusal.
  v21_other_tag[2] = 0xFD;
  // Up to version 20 the body follows the version directly; from 21 on the trailer must come
  // between them. With version 21 and no trailer, the body's leading 0xFF stands where the tag
  // 0xFE belongs, so the message is refused.
  const EnvelopeCase cases[] = {
      {"version 19", {0xFF, 19}, true},
      {"version 20 has no trailer", {0xFF, 20}, true},
      {"version 21 with trailer", v21, true},
      {"version 300 with trailer", v300, true},
      {"version 21 without the trailer tag", v21_other_tag, false},
      {"version 21 without any trailer", {0xFF, 21}, false},
      {"another first byte", {0xFE, 19}, false},
  };
  for (const EnvelopeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    v8::HandleScope scope(isolate());
    std::vector<uint8_t> bytes = test_case.envelope;
    bytes.insert(bytes.end(), body.begin(), body.end());
    bool threw = false;
    v8::Local<v8::Value> value = DeserializeBytes(bytes, &threw);
    // Holds for refused envelopes too: null is the only sign of failure.
    EXPECT_FALSE(threw);
    if (test_case.reads) {
      SetGlobal("copy", value);
      EXPECT_TRUE(RunScript("copy === 'value'")->IsTrue());
    } else {
      EXPECT_TRUE(value->IsNull());
    }
  }
}

TEST_F(StructuredCloneTest, CorruptInputReadsAsNullWithoutAnException) {
  // Mixes nested containers, a string, a date and a typed array, so that the damage lands in many
  // kinds of data.
  const std::vector<uint8_t> valid =
      SerializedBytes("({list: [1, 'two', new Date(3)], map: new Map([[4, new Uint8Array(5)]])})");

  // Every truncation, and every single corrupted byte: no crash, no pending exception, and the
  // answer is either null or some value.
  for (size_t length = 0; length < valid.size(); ++length) {
    SCOPED_TRACE(length);
    v8::HandleScope scope(isolate());
    bool threw = false;
    v8::Local<v8::Value> value =
        DeserializeBytes(std::vector<uint8_t>(valid.begin(), valid.begin() + length), &threw);
    EXPECT_FALSE(threw);
    // An empty handle is not the same as null: the caller must get a value it can use even on
    // failure.
    EXPECT_FALSE(value.IsEmpty());
    // Less than the envelope plus the engine's tag and version cannot hold a value. Longer cuts
    // are not pinned to a result.
    if (length < 4) {
      EXPECT_TRUE(value->IsNull());
    }
  }
  for (size_t index = 0; index < valid.size(); ++index) {
    // 0x7F is the largest varint that fits in one byte, while 0xFF has the continuation bit set
    // and draws the next byte into the number.
    for (uint8_t replacement : {0x00, 0x7F, 0xFF}) {
      // A scope for each replacement keeps handles from piling up over three passes per byte.
      v8::HandleScope scope(isolate());
      std::vector<uint8_t> bytes = valid;
      bytes[index] = replacement;
      bool threw = false;
      EXPECT_FALSE(DeserializeBytes(bytes, &threw).IsEmpty());
      EXPECT_FALSE(threw) << index;
    }
  }

  v8::HandleScope scope(isolate());
  StructuredCloneMessage empty;
  EXPECT_TRUE(DeserializeScriptValue(isolate(), empty)->IsNull());
  // A wire-format version newer than the engine's.
  bool threw = false;
  // The envelope is the usual version 19, so reading gets as far as the engine's header, where
  // 0x7F claims version 127.
  EXPECT_TRUE(DeserializeBytes({0xFF, 0x13, 0xFF, 0x7F, 0x5F}, &threw)->IsNull());
  EXPECT_FALSE(threw);
}

}  // namespace
}  // namespace brindlex
