/*
 * Checks what a page's hook object hears when messages are delivered straight into a V8 context,
 * with no receiver or frame involved. The fixture's script hook writes each call, and one
 * microtask per call, into the page's `heard` array. A test delivers messages made with Serialize
 * and compares the array as JSON, so both the arguments and the order of calls and microtasks are
 * checked. The hook must be installed before Heard() is read, since that is what creates the
 * array.
 */
#include "src/renderer/renderer_message_hook.h"

#include <string>
#include <string_view>

#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/renderer/page_message_port.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "gtest/gtest.h"
#include "src/bindings/structured_clone.h"

namespace brindlex {
namespace {

class RendererMessageHookTest : public v8_helpers::testing::V8Test {
 protected:
  // As a renderer's isolate runs.
  void SetUp() override {
    // The base class sets up the isolate, so it runs before the policy is changed on it.
    V8Test::SetUp();
    isolate()->SetMicrotasksPolicy(v8::MicrotasksPolicy::kScoped);
  }
  // The call is recorded before the throw and the promise is made after it, so a 'throw' message
  // leaves one entry and no microtask entry.
  void InstallRecordingHook() {
    SetMessageHook(context(), RunScript(R"(globalThis.heard = []; ({
      onMessage(internal, channel, ports, args) {
        heard.push([internal, channel, ports.length, args]);
        if (channel === 'throw') throw new Error('the hook threw');
        Promise.resolve().then(() => heard.push('microtask of ' + channel));
      }
    }))")
                                  .As<v8::Object>());
  }
  StructuredCloneMessage Serialize(const char* source) {
    StructuredCloneMessage message;
    EXPECT_TRUE(SerializeScriptValue(isolate(), RunScript(source), &message));
    return message;
  }
  std::string Heard() { return RunScriptToString("JSON.stringify(heard)"); }
  // What the page's DOM script registers, so that transferred channels become its ports.
  void InstallPortHooks() {
    for (const content::PageMessagePortNative& native : content::PageMessagePortNatives()) {
      if (std::string_view(native.name) != content::kPortHooksNative)
        continue;
      v8::Local<v8::Value> hooks = RunScript("({create: () => ({}), message() {}, close() {}})");
      ASSERT_FALSE(v8::Function::New(context(), native.callback)
                       .ToLocalChecked()
                       ->Call(context(), context()->Global(), 1, &hooks)
                       .IsEmpty());
    }
  }

  ipc::ScopedIpcSupport ipc_support_;
};

TEST_F(RendererMessageHookTest, WithoutAHookMessagesAreDropped) {
  EXPECT_FALSE(DeliverMessageToContext(context(), false, "early", Serialize("1")));
  // A value that is not an object is no hook either; the page cannot see the key.
  context()->Global()->SetPrivate(context(), MessageHookKey(isolate()), RunScript("42")).Check();
  EXPECT_FALSE(DeliverMessageToContext(context(), false, "early", Serialize("1")));
  EXPECT_EQ(RunScriptToString("Object.getOwnPropertyNames(globalThis).includes('onMessage')"),
            "false");
  // Replaces the 42 stored under the same private key, so a context that has dropped messages can
  // still get a hook.
  InstallRecordingHook();
  EXPECT_TRUE(DeliverMessageToContext(context(), false, "later", Serialize("2")));
  // Neither "early" message appears: a dropped message is not kept for a hook that comes later.
  EXPECT_EQ(Heard(), R"([[false,"later",0,2],"microtask of later"])");
}

TEST_F(RendererMessageHookTest, ChannelAndPortMessagesReachTheHook) {
  InstallRecordingHook();
  InstallPortHooks();
  EXPECT_TRUE(DeliverMessageToContext(context(), true, "plain", Serialize("({a: [1]})")));
  TransferableMessage port_message;
  port_message.message = Serialize("'body'");
  ipc::MessagePortDescriptorPair pair;
  std::vector<ipc::MessagePortDescriptor> ports;
  ports.push_back(pair.TakePort0());
  port_message.SetPorts(std::move(ports));
  EXPECT_TRUE(DeliverPortMessageToContext(context(), "ported", std::move(port_message)));
  // An unreadable value arrives as null.
  StructuredCloneMessage corrupt;
  corrupt.CopyEncodedMessage(std::vector<uint8_t>{0xFF, 0x13, 0xFF});
  EXPECT_TRUE(DeliverMessageToContext(context(), false, "corrupt", corrupt));
  // Each microtask entry stands before the next message's entry, which shows that the queue ran
  // within the delivery that filled it.
  EXPECT_EQ(Heard(), R"([[true,"plain",0,{"a":[1]}],"microtask of plain",)"
                     R"([false,"ported",1,["body"]],"microtask of ported",)"
                     R"([false,"corrupt",0,null],"microtask of corrupt"])");
}

TEST_F(RendererMessageHookTest, AHookThatThrowsStillGetsLaterMessages) {
  InstallRecordingHook();
  // True although the hook throws: the result tells that a hook object was there, not that its
  // method succeeded.
  EXPECT_TRUE(DeliverMessageToContext(context(), false, "throw", Serialize("1")));
  EXPECT_TRUE(DeliverMessageToContext(context(), false, "next", Serialize("2")));
  EXPECT_EQ(Heard(), R"([[false,"throw",0,1],[false,"next",0,2],"microtask of next"])");
}

}  // namespace
}  // namespace brindlex
