// The bytes of a message are the engine's own: after the two envelope bytes they equal what
// Node's `v8` module writes for the same value, computed here in a Node environment of the same
// libnode (so the same engine and wire-format version) that the runtime links.
#include <gtest/gtest.h>
#include <node.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/v8/converter.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/try_catch.h"
#include "src/bindings/structured_clone.h"

namespace brindlex {
namespace {

// A Node environment on an isolate of its own, whose `require` reaches Node's built-in modules.
class NodeEnvironmentForTest {
 public:
  NodeEnvironmentForTest() {
    std::vector<std::string> errors;
    setup_ = node::CommonEnvironmentSetup::Create(
        v8_helpers::testing::V8TestEnvironment::platform(), &errors,
        std::vector<std::string>{"node"}, std::vector<std::string>{});
    for (const std::string& error : errors)
      ADD_FAILURE() << "node environment: " << error;
    if (!setup_)
      return;
    v8::Isolate* isolate = setup_->isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(setup_->context());
    v8::Local<v8::Function> require;
    node::LoadEnvironment(setup_->env(), [&require](const node::StartExecutionCallbackInfo& info) {
      require = info.native_require;
      return v8::MaybeLocal<v8::Value>(v8::Null(info.process_object->GetIsolate()));
    });
    if (require.IsEmpty()) {
      ADD_FAILURE() << "node environment did not start";
      return;
    }
    setup_->context()
        ->Global()
        ->Set(setup_->context(), v8_helpers::StringToV8(isolate, "require"), require)
        .Check();
  }

  ~NodeEnvironmentForTest() {
    if (setup_)
      node::Stop(setup_->env());
  }

  bool started() const { return setup_ != nullptr; }

  // Runs `source`, which must give a Uint8Array, in the Node environment; answers its bytes.
  std::vector<uint8_t> RunForBytes(const std::string& source) {
    v8::Isolate* isolate = setup_->isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = setup_->context();
    v8::Context::Scope context_scope(context);
    v8_helpers::TryCatch try_catch(isolate);
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(context, v8_helpers::StringToV8(isolate, source)).ToLocal(&script) ||
        !script->Run(context).ToLocal(&result) || !result->IsUint8Array()) {
      ADD_FAILURE() << "node could not serialise: " << source << ": "
                    << try_catch.GetExceptionText();
      return {};
    }
    v8::Local<v8::Uint8Array> array = result.As<v8::Uint8Array>();
    std::vector<uint8_t> bytes(array->ByteLength());
    array->CopyContents(bytes.data(), bytes.size());
    return bytes;
  }

 private:
  std::unique_ptr<node::CommonEnvironmentSetup> setup_;
};

class StructuredCloneNodeBytesTest : public v8_helpers::testing::V8Test {
 protected:
  static void SetUpTestSuite() { node_ = new NodeEnvironmentForTest; }
  static void TearDownTestSuite() {
    delete node_;
    node_ = nullptr;
  }

  std::vector<uint8_t> RuntimeBytesAfterEnvelope(const std::string& source) {
    v8::HandleScope scope(isolate());
    StructuredCloneMessage message;
    v8_helpers::TryCatch try_catch(isolate());
    if (!SerializeScriptValue(isolate(), RunScript(source), &message)) {
      ADD_FAILURE() << source << ": " << try_catch.GetExceptionText();
      return {};
    }
    EXPECT_GE(message.encoded_message.size(), 2u);
    return {message.encoded_message.begin() + 2, message.encoded_message.end()};
  }

  static NodeEnvironmentForTest* node_;
};

NodeEnvironmentForTest* StructuredCloneNodeBytesTest::node_ = nullptr;

// Values made the same way on both sides, so that even their string representations agree.
constexpr const char* kValues[] = {
    "undefined",
    "null",
    "true",
    "-1",
    "2 ** 31",
    "0.1",
    "-0",
    "98765432109876543210n",
    "'ascii text'",
    "'\\u00e9t\\u00e9 \\u2603'",
    "new Date(1700000000000)",
    "/^x+$/m",
    "new Map([[1, {a: 'b'}], ['k', [1, 2]]])",
    "new Set(['one', 2, null])",
    "new Uint8Array([1, 2, 3]).buffer",
    "[1, 'two', , {three: 3}]",
    "({nested: {deeper: {deepest: [true, false]}}, 'key with space': 1, 7: 'index'})",
    "(() => { const o = {}; o.self = o; o.list = [o]; return o; })()",
    // An error's stack names the script it was made in: give both the same one.
    "Object.assign(new Error('message'), {stack: 'Error: message'})",
    "new String('boxed')",
};

TEST_F(StructuredCloneNodeBytesTest, BytesEqualNodesSerializeOfTheSameValue) {
  ASSERT_TRUE(node_ && node_->started());
  for (const char* value : kValues) {
    SCOPED_TRACE(value);
    const std::vector<uint8_t> expected =
        node_->RunForBytes(std::string("require('v8').serialize(") + value + ")");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(RuntimeBytesAfterEnvelope(value), expected);
  }
}

// Node's v8.serialize() writes typed arrays through its own host-object hook (Node's buffer
// format); its base Serializer class leaves them to the engine, as the runtime does.
TEST_F(StructuredCloneNodeBytesTest, TypedArrayBytesEqualNodesEngineSerializer) {
  ASSERT_TRUE(node_ && node_->started());
  for (const char* value : {
           "new Uint8Array([0, 127, 255])",
           "new Float32Array([1.5, -2.25])",
           "new BigInt64Array([-1n, 2n ** 40n])",
           "new Int32Array(new ArrayBuffer(32), 8, 2)",
           "new DataView(new ArrayBuffer(6), 2, 3)",
           "({pixels: new Uint16Array(3), again: [new Uint8Array(2)]})",
       }) {
    SCOPED_TRACE(value);
    const std::vector<uint8_t> expected = node_->RunForBytes(
        std::string("(() => { const v8 = require('v8'); const s = new v8.Serializer(); "
                    "s.writeHeader(); s.writeValue(") +
        value + "); return s.releaseBuffer(); })()");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(RuntimeBytesAfterEnvelope(value), expected);
  }
}

}  // namespace
}  // namespace brindlex
