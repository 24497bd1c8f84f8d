/*
 * Exercises ports over real pipes and compares what their listeners wrote to a shared log. The
 * base fixture loads the module into a script engine with a small event emitter, and its tests use
 * script ports at both ends. NativePeerTest puts a native connector at the far end, which lets a
 * test send messages that a script port would not produce. Since delivery crosses threads, tests
 * post, run tasks until the log has the expected number of entries, then compare its text.
 */
#include "src/api/message_port_object.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ipc/connector.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/transferable_message_record.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "gtest/gtest.h"
#include "src/api/message_port_module.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"
#include "src/ipc/message_port_message.h"

namespace brindlex {
namespace {

// Channels and ports over real pipes, read on the IPC thread and dispatched on the test thread.
// `log` collects what the ports' listeners hear, as texts.
class MessagePortObjectTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // Ports get `on` and `emit` from this prototype. emit calls listeners in the order they were
    // added, and a name without listeners does nothing, so a port nobody listens to can still
    // receive.
    SetEventEmitterPrototype(isolate(), RunScript(R"((class {
      on(name, listener) { ((this.listeners ||= {})[name] ||= []).push(listener); }
      emit(name, ...args) { for (const l of (this.listeners || {})[name] || []) l(...args); }
    }).prototype)")
                                            .As<v8::Object>());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeMessagePortModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("ports", exports);
    // An entry is the name, the data as JSON, and a port count only when ports came: 'port'
    // hearing "two ports" with two ports logs `port:"two ports"+2`. Strings therefore keep their
    // quotes in the expected texts.
    RunScript(R"(globalThis.log = [];
      globalThis.listen = (name, port) => {
        port.on('message', ({data, ports}) => log.push(name + ':' + JSON.stringify(data) +
                                                      (ports.length ? '+' + ports.length : '')));
        port.on('close', () => log.push(name + ':close'));
      };)");
  }
  void TearDown() override {
    // Ports still alive are deleted with the isolate, without events.
    RunUntilIdle();
    V8Test::TearDown();
  }

  // Runs the test thread's tasks until `done` holds, for at most a few seconds.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The sleep gives the IPC thread time to read the pipe; one RunUntilIdle would only run what
    // has already been handed over. A condition that stays false fails the wait after about five
    // seconds instead of hanging the test.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool RunUntilLogSize(int size) {
    return RunUntil(
        [&] { return RunScript("log.length")->Int32Value(context()).FromJust() >= size; });
  }
  std::string Log() { return RunScriptToString("log.join(' ')"); }

  ipc::ScopedIpcSupport ipc_support_;
};

TEST_F(MessagePortObjectTest, MessagesWaitUntilStartAndArriveInOrder) {
  RunScript(R"(const {port1, port2} = ports.newChannel();
    globalThis.p1 = port1; globalThis.p2 = port2;
    listen('b', port2);
    port1.postMessage(1); port1.postMessage('two'); port1.postMessage({three: [3]});)");
  // The pause gives the messages time to cross the pipe, so that an empty log points to them being
  // held back and not merely late.
  RunUntilIdle();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RunUntilIdle();
  EXPECT_EQ(Log(), "");
  RunScript("p2.start()");
  ASSERT_TRUE(RunUntilLogSize(3));
  EXPECT_EQ(Log(), R"(b:1 b:"two" b:{"three":[3]})");
}

TEST_F(MessagePortObjectTest, RefusedPostsThrowAndDetachNothing) {
  RunScript(R"(globalThis.p1 = ports.newChannel().port1;
    globalThis.pa = ports.newChannel().port1;
    globalThis.pb = ports.newChannel().port1;
    globalThis.pMoved = ports.newChannel().port1;
    p1.postMessage(0, [pMoved]);)");
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"p1.postMessage()", "TypeError: postMessage needs the message as its argument"},
      {"p1.postMessage(1, pa)", "TypeError: The second argument must be an array of ports."},
      {"p1.postMessage(1, null)", "TypeError: The second argument must be an array of ports."},
      {"p1.postMessage(1, [pa, {}])", "TypeError: Port at index 1 is no native object"},
      {"p1.postMessage(() => 1, [pa])", "Error: The value could not be cloned"},
      // A port travels in the transfer list only, never inside the value.
      {"p1.postMessage({port: pa})", "Error: The value could not be cloned"},
      {"p1.postMessage({port: pa}, [pa])", "Error: The value could not be cloned"},
      {"p1.postMessage(1, [pa, pb, pa])", "Error: Port at index 2 is a duplicate."},
      {"p1.postMessage(1, [pa, pMoved])", "Error: Port at index 1 is already detached."},
      // The posting port is refused before the list is checked.
      {"p1.postMessage(1, [pMoved, p1])", "Error: Port at index 1 is the port that posts it"},
  };
  // The cases share their ports, so one that detached pa would change a later result: [pa, pb, pa]
  // would then name index 0 as already detached and not index 2 as a duplicate.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunScriptExpectingException(c.script), c.error);
  }
  // Nothing was detached: both ports still transfer.
  RunScript("p1.postMessage(1, [pa, pb])");
  EXPECT_EQ(RunScriptExpectingException("p1.postMessage(1, [pa])"),
            "Error: Port at index 0 is already detached.");
}

TEST_F(MessagePortObjectTest, TransferredPortsKeepTheirChannel) {
  // 'take' carries b.port1 over channel a. pRecv gets a new port on the same pipe, so the
  // 'through' posted there comes out at b's other end, pFar. pMoved no longer has a pipe: its
  // later post is dropped, or far would log "ignored", and its start has no effect.
  RunScript(R"(const a = ports.newChannel(), b = ports.newChannel();
    globalThis.pSend = a.port1; globalThis.pRecv = a.port2;
    globalThis.pMoved = b.port1; globalThis.pFar = b.port2;
    listen('far', pFar); pFar.start();
    pRecv.on('message', ({data, ports}) => {
      log.push('recv:' + data + '+' + ports.length +
               ':' + ports.map(p => p.constructor.name).join());
      globalThis.pArrived = ports[0];
      pArrived.postMessage('through');
    });
    pRecv.start();
    pSend.postMessage('take', [pMoved]);
    pMoved.postMessage('ignored');
    pMoved.start();)");
  ASSERT_TRUE(RunUntilLogSize(2));
  EXPECT_EQ(Log(), R"(recv:take+1:MessagePortMain far:"through")");
  // A transferred port closes without touching the pipe it no longer has.
  RunScript("listen('moved', pMoved); pMoved.close(); pMoved.close();");
  // The task queue is not run before this check, so the event has to come out of close() itself,
  // and the second close() adds nothing.
  EXPECT_EQ(Log(), R"(recv:take+1:MessagePortMain far:"through" moved:close)");
}

TEST_F(MessagePortObjectTest, ClosingOneEndClosesTheOther) {
  // p1 is not started and still hears its own close. Its entry comes first because it is made
  // during close(), while p2 learns of it through the pipe. A post that got past the close would
  // add a b entry.
  RunScript(R"(const {port1, port2} = ports.newChannel();
    globalThis.p1 = port1; globalThis.p2 = port2;
    listen('a', p1); listen('b', p2); p2.start();
    p1.close();
    p1.postMessage('after close');)");
  ASSERT_TRUE(RunUntilLogSize(2));
  EXPECT_EQ(Log(), "a:close b:close");
}

// One end held natively: what travels on the pipe is the port message of src/ipc.
class NativePeerTest : public MessagePortObjectTest {
 protected:
  void SetUp() override {
    MessagePortObjectTest::SetUp();
    ipc::MessagePortDescriptorPair pair;
    auto [wrapper, port] = MessagePortObject::Create(isolate());
    port->Entangle(pair.TakePort0());
    SetGlobal("pNative", wrapper);
    peer_descriptor_ = pair.TakePort1();
    // The descriptor stays in a member declared before peer_, so it outlives the connector that
    // uses its handle.
    peer_ = std::make_unique<ipc::Connector>(peer_descriptor_.TakeHandleToEntangle());
    RunScript("listen('port', pNative); pNative.start();");
  }
  void TearDown() override {
    peer_.reset();
    MessagePortObjectTest::TearDown();
  }

  void SendFromPeer(v8::Local<v8::Value> value, std::vector<ipc::MessagePortDescriptor> ports) {
    SendOn(peer_.get(), value, std::move(ports));
  }
  void SendOn(ipc::Connector* connector,
              v8::Local<v8::Value> value,
              std::vector<ipc::MessagePortDescriptor> ports = {}) {
    TransferableMessage message;
    ASSERT_TRUE(SerializeScriptValue(isolate(), value, &message.message));
    message.SetPorts(std::move(ports));
    ipc::Message ipc_message = EncodeMessagePortMessage(std::move(message));
    ASSERT_TRUE(connector->Accept(&ipc_message));
  }

  ipc::MessagePortDescriptor peer_descriptor_;
  std::unique_ptr<ipc::Connector> peer_;
};

TEST_F(NativePeerTest, ArrivingPortsAreNewAndNotStarted) {
  ipc::MessagePortDescriptorPair first, second;
  std::vector<ipc::MessagePortDescriptor> sent;
  sent.push_back(first.TakePort0());
  sent.push_back(second.TakePort0());
  ipc::MessagePortDescriptor first_far_descriptor = first.TakePort1();
  ipc::Connector first_far(first_far_descriptor.TakeHandleToEntangle());
  // Added after the logging listener, this one runs after it in the same emit; once the wait sees
  // the log entry, pGot is set as well.
  RunScript(R"(pNative.on('message', ({ports}) => { globalThis.pGot = ports; });)");
  SendFromPeer(v8_helpers::StringToV8(isolate(), "two ports"), std::move(sent));
  ASSERT_TRUE(RunUntilLogSize(1));
  EXPECT_EQ(Log(), R"(port:"two ports"+2)");
  EXPECT_EQ(RunScriptToString("pGot.length"), "2");
  // Not started: what the first one's far end sends waits until start().
  RunScript("listen('got', pGot[0]);");
  SendOn(&first_far, v8_helpers::StringToV8(isolate(), "queued"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RunUntilIdle();
  EXPECT_EQ(Log(), R"(port:"two ports"+2)");
  RunScript("pGot[0].start();");
  ASSERT_TRUE(RunUntilLogSize(2));
  EXPECT_EQ(Log(), R"(port:"two ports"+2 got:"queued")");
}

// A page may put a port of its transfer list inside the value as well: it reads as the port
// that arrived, and a reference past the arrived ports reads as no value.
TEST_F(NativePeerTest, APortInsideThePeersValueIsTheArrivingPort) {
  v8::Local<v8::ObjectTemplate> engine_object = v8::ObjectTemplate::New(isolate());
  // V8's serialiser treats an object with an internal field as a host object and leaves it to the
  // embedder, which is how it can be written as a port reference rather than a plain copy.
  engine_object->SetInternalFieldCount(1);
  v8::Local<v8::Value> page_port = engine_object->NewInstance(context()).ToLocalChecked();
  SetGlobal("pagePort", page_port);
  auto send = [&](std::vector<ipc::MessagePortDescriptor> ports) {
    // The value is written against a list of one port in both sends, whatever `ports` holds;
    // SetPorts alone decides how many arrive.
    ipc::MessageSegment bytes;
    ASSERT_TRUE(renderer::SerializeValueForMessage(isolate(), RunScript("({inside: pagePort})"),
                                                   &bytes, {&page_port, 1}));
    TransferableMessage message;
    message.message.CopyEncodedMessage(bytes.bytes());
    message.SetPorts(std::move(ports));
    ipc::Message ipc_message = EncodeMessagePortMessage(std::move(message));
    ASSERT_TRUE(peer_->Accept(&ipc_message));
  };
  RunScript(R"(pNative.on('message', ({data, ports}) => {
    globalThis.got = (data && data.inside === ports[0]) + ' ' + ports.length;
  });)");
  ipc::MessagePortDescriptorPair pair;
  std::vector<ipc::MessagePortDescriptor> one;
  one.push_back(pair.TakePort0());
  send(std::move(one));
  ASSERT_TRUE(RunUntilLogSize(1));
  EXPECT_EQ(RunScriptToString("got"), "true 1");
  // With no port sent, the reference has nothing to point to and the whole value reads as null:
  // the log gets `port:null`, not an object with an empty field.
  send({});
  ASSERT_TRUE(RunUntilLogSize(2));
  EXPECT_EQ(Log(), R"(port:{"inside":{}}+1 port:null)");
}

TEST_F(NativePeerTest, AnUnreadableMessageClosesThePort) {
  // peer_ stays open throughout, so the close event comes from the port rejecting the message and
  // not from the far end going away.
  ipc::MessageBuilder builder(ipc::kPortMessageId, 0, 16);
  ipc::Message garbage = std::move(builder).Finish();  // its transferable record is missing
  ASSERT_TRUE(peer_->Accept(&garbage));
  ASSERT_TRUE(RunUntilLogSize(1));
  EXPECT_EQ(Log(), "port:close");
}

}  // namespace
}  // namespace brindlex
