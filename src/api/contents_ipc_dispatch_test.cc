/*
 * Calls a frame's IPC handler as its stub would, and checks what script listeners hear and what
 * answer each caller gets. The fixture builds a page, a frame and a handler, and attaches a
 * contents object whose script side is a small JavaScript emitter. Listeners push what they see
 * into the script array `heard`, and answers come back through a callback that stores them as
 * JSON, so expectations compare plain text. All tests but the last call the handler directly and
 * can read the outcome as soon as the call returns; the last sends through the remote and has to
 * run the message loop.
 */
#include "src/browser/renderer_to_main_handler.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/remote.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "gtest/gtest.h"
#include "src/api/contents_ipc_dispatch.h"
#include "src/api/reply_channel_object.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/structured_clone.h"
#include "src/browser/contents_object.h"

namespace brindlex {
namespace {

// A contents object whose script object is an emitter of the test's script.
class ScriptedContentsObject : public ContentsObject {
 public:
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override { std::move(reply).Run(0); }
  // An empty handle gives an empty local here. A test uses this to play a contents object in
  // teardown, by moving `script_object_` out.
  v8::Local<v8::Object> GetScriptObject(v8::Isolate* isolate) override {
    return script_object_.Get(isolate);
  }

  v8::Global<v8::Object> script_object_;
};

// The handler of one frame of a page, called as its stub would call it, with the answers of calls
// read back as JSON.
class RendererToMainHandlerTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    // This prototype is for the emitters made by native code, while the class below makes the one
    // contents instance. Listeners are kept on `this` and made on the first on(), so objects that
    // share the prototype do not share listeners. emit() returns true only if the name has a
    // listener, even if that listener does nothing.
    SetEventEmitterPrototype(isolate(), RunScript(R"((class {
      on(name, listener) { ((this.listeners ||= {})[name] ||= []).push(listener); }
      emit(name, ...args) {
        const listeners = (this.listeners || {})[name] || [];
        for (const l of listeners) l(...args);
        return listeners.length > 0;
      }
    }).prototype)")
                                            .As<v8::Object>());
    contents_.script_object_.Reset(isolate(), RunScript(R"(globalThis.contents = new (class {
      on(name, listener) { ((this.listeners ||= {})[name] ||= []).push(listener); }
      emit(name, ...args) {
        const listeners = (this.listeners || {})[name] || [];
        for (const l of listeners) l(...args);
        return listeners.length > 0;
      }
    })(); globalThis.heard = []; contents)")
                                                  .As<v8::Object>());
    RegisterContentsMessageDispatch();
    page_ = content::PageContents::Create(content::PageContents::CreateParams(nullptr));
    // Process 4, frame 7: events are expected to show frameId 7 and processId 4, so swapped ids
    // would be noticed.
    frame_ =
        std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{4, 7});
    ContentsObjectAttach(page_.get(), &contents_);
    handler_ = RendererToMainHandlerCreate(frame_.get(), remote_.BindNewEndpointAndPassReceiver());
  }
  void TearDown() override {
    // The pipe closes first and the loop then runs, so whatever the disconnect sets off still
    // finds the page, the frame and the contents object alive. The script handle is reset before
    // the base class's teardown, because a V8 global must not outlive its isolate.
    remote_.reset();
    RunUntilIdle();
    ContentsObjectDetach(page_.get(), &contents_);
    frame_.reset();
    page_.reset();
    contents_.script_object_.Reset();
    V8Test::TearDown();
  }

  StructuredCloneMessage Serialize(const char* source) {
    StructuredCloneMessage message;
    EXPECT_TRUE(SerializeScriptValue(isolate(), RunScript(source), &message));
    return message;
  }
  // The value passes through the script global `answer`, as JSON.stringify runs in script. A
  // number 42 comes out as 42, while a string keeps its quotes, as in "cloned" with the quote
  // marks included.
  std::string ToJson(const StructuredCloneMessage& message) {
    v8::HandleScope scope(isolate());
    SetGlobal("answer", DeserializeScriptValue(isolate(), message));
    return RunScriptToString("JSON.stringify(answer)");
  }
  // An answer callback that keeps the answer as JSON.
  base::OnceCallback<void(StructuredCloneMessage)> Keep(std::optional<std::string>* answer) {
    // Both pointers are bound raw, so the test and its optional must outlive the callback. The
    // optional stays empty until the callback runs, which is how a test tells a pending call from
    // an answered one.
    return base::BindOnce([](RendererToMainHandlerTest* test, std::optional<std::string>* answer,
                             StructuredCloneMessage message) { *answer = test->ToJson(message); },
                          this, answer);
  }
  // `done` is tested before the deadline, so a condition that already holds returns true without
  // running the loop. After five seconds without success the result is false, which the caller has
  // to assert on.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Declared first and so destroyed last: the remote and the other members go while IPC support is
  // still up.
  ipc::ScopedIpcSupport ipc_support_;
  ScriptedContentsObject contents_;
  std::unique_ptr<content::PageContents> page_;
  std::unique_ptr<content::FrameHost> frame_;
  RendererToMainHandler* handler_ = nullptr;
  ipc::AssociatedRemote<RendererToMainIpc> remote_;
};

TEST_F(RendererToMainHandlerTest, MessagesBecomeEventsWithTheSendersIds) {
  RunScript(R"(
    contents.on('page-message', (event, internal, channel, args) => heard.push(
        ['message', event.frameId, event.processId, internal, channel, args,
         '_replyChannel' in event]));
    contents.on('page-to-embedder', (event, channel, args) => heard.push(
        ['embedder', event.frameId, channel, args]));)");
  handler_->SendMessage(false, "greet", Serialize("({hi: [1, 2]})"));
  handler_->SendToEmbedder("up", Serialize("'there'"));
  // The frame went: the message still arrives, without ids.
  frame_.reset();
  handler_->SendMessage(true, "late", Serialize("3"));
  // JSON writes an undefined array element as null, so the nulls stand for ids that the event
  // lacks. The closing false in both message rows shows that a message without an answer carries
  // no `_replyChannel`.
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"),
            R"([["message",7,4,false,"greet",{"hi":[1,2]},false],)"
            R"(["embedder",7,"up","there"],)"
            R"(["message",null,null,true,"late",3,false]])");
}

TEST_F(RendererToMainHandlerTest, EveryCallIsAnsweredOnce) {
  RunScript(R"(
    contents.on('page-invoke', (event, internal, channel, args) => {
      const reply = event._replyChannel;
      switch (channel) {
        case 'twice':
          heard.push(reply.sendReply(args * 2), reply.sendReply('again'));
          break;
        case 'uncloneable':
          try { reply.sendReply(() => 1); } catch (e) { heard.push(e.message); }
          heard.push(reply.sendReply('cloned'));
          break;
        case 'later':
          globalThis.later = reply;
          break;
        case 'ignored':
          break;
      }
    });
    contents.on('page-message-sync', (event, internal, channel, args) =>
        event._replyChannel.sendReply({sync: args}));)");
  struct Case {
    const char* channel;
    const char* arguments;
    const char* answer;
  };
  const Case cases[] = {
      {"twice", "21", "42"},
      {"uncloneable", "0", R"("cloned")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    std::optional<std::string> answer;
    handler_->InvokeMessage(false, c.channel, Serialize(c.arguments), Keep(&answer));
    EXPECT_EQ(answer, c.answer);
  }
  // The first two values come from 'twice': the first sendReply is taken (21 * 2 gives the answer
  // 42) and the second returns false. The last two come from 'uncloneable': the failed clone
  // throws but does not use up the channel, so the next reply still goes out.
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"),
            R"([true,false,"The value could not be cloned",true])");

  std::optional<std::string> sync_answer;
  handler_->SendMessageSync(true, "sync", Serialize("'x'"), Keep(&sync_answer));
  EXPECT_EQ(sync_answer, R"({"sync":"x"})");

  // A listener that keeps the reply channel answers when it likes.
  std::optional<std::string> later_answer;
  handler_->InvokeMessage(false, "later", Serialize("0"), Keep(&later_answer));
  EXPECT_FALSE(later_answer);
  RunScript("later.sendReply('now'); later = null;");
  EXPECT_EQ(later_answer, R"("now")");
}

TEST_F(RendererToMainHandlerTest, AnUnansweredCallGetsTheErrorWhenItsChannelIsCollected) {
  // The listener looks at the channel, so it might still answer, until the channel is collected.
  RunScript("contents.on('page-invoke', (event) => { event._replyChannel; });");
  // Reading `_replyChannel` is what keeps this call open. A call whose channel no listener reads
  // is answered at once with another error, as the next test shows.
  std::optional<std::string> answer;
  {
    // The scope drops the local handles made during the call, so none of them keeps the event or
    // its channel alive when garbage is collected below.
    v8::HandleScope scope(isolate());
    handler_->InvokeMessage(false, "ignored", Serialize("0"), Keep(&answer));
  }
  EXPECT_FALSE(answer);
  CollectAllGarbage();
  EXPECT_EQ(answer, R"({"error":"Reply was never sent"})");
}

TEST_F(RendererToMainHandlerTest, CallsNobodyCanAnswerAreAnsweredAtOnce) {
  // No listener for the event.
  std::optional<std::string> no_listener;
  handler_->SendMessageSync(false, "sync", Serialize("0"), Keep(&no_listener));
  EXPECT_EQ(no_listener, R"({"error":"No listener took the message"})");

  // Listeners that never read the reply channel cannot answer.
  RunScript("contents.on('page-message-sync', (event, internal, channel) => heard.push(channel));");
  std::optional<std::string> not_taken;
  handler_->SendMessageSync(false, "unread", Serialize("0"), Keep(&not_taken));
  EXPECT_EQ(not_taken, R"({"error":"No listener took the message"})");
  // The listener did run, so the error above comes from the unread channel and not from a missing
  // listener. The earlier call left no entry, since nothing was listening then.
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"), R"(["unread"])");

  // The contents object is being torn down: it has no script object.
  v8::Global<v8::Object> script_object = std::move(contents_.script_object_);
  std::optional<std::string> torn_down;
  handler_->InvokeMessage(false, "invoke", Serialize("0"), Keep(&torn_down));
  EXPECT_EQ(torn_down, R"({"error":"The page's object is gone"})");
  // Put back so that the next case fails for the missing attachment alone.
  contents_.script_object_ = std::move(script_object);

  // The page has no contents object.
  ContentsObjectDetach(page_.get(), &contents_);
  std::optional<std::string> detached;
  handler_->SendMessageSync(false, "sync", Serialize("0"), Keep(&detached));
  EXPECT_EQ(detached, R"({"error":"The page's object is gone"})");
  // Attached again because TearDown detaches it.
  ContentsObjectAttach(page_.get(), &contents_);
}

TEST_F(RendererToMainHandlerTest, PortMessagesCarryTheirPorts) {
  RunScript(R"(contents.on('page-ports', (event, internal, channel, message, ports) =>
      heard.push([internal, channel, message, ports.map(p => p.constructor.name)]));)");
  TransferableMessage without_ports;
  without_ports.message = Serialize("'none'");
  handler_->PostPortMessage("a", std::move(without_ports));
  TransferableMessage with_ports;
  with_ports.message = Serialize("'two'");
  // Only port 0 of each pair is sent. The other ends stay in these locals until the test ends, so
  // the two ports that script receives still have their peers.
  ipc::MessagePortDescriptorPair first, second;
  std::vector<ipc::MessagePortDescriptor> ports;
  ports.push_back(first.TakePort0());
  ports.push_back(second.TakePort0());
  with_ports.SetPorts(std::move(ports));
  handler_->PostPortMessage("b", std::move(with_ports));
  EXPECT_EQ(RunScriptToString("JSON.stringify(heard)"),
            R"([[false,"a","none",[]],[false,"b","two",["MessagePortMain","MessagePortMain"]]])");
  RunScript("heard = null; contents.listeners = {};");
}

TEST_F(RendererToMainHandlerTest, CallsTravelOverTheFramesInterface) {
  RunScript(R"(contents.on('page-invoke', (event, internal, channel, args) =>
      event._replyChannel.sendReply(channel + args));)");
  std::optional<std::string> answer;
  remote_->InvokeMessage(false, "echo:", Serialize("'hi'"), Keep(&answer));
  // The call crosses the pipe, so the answer is not there when InvokeMessage returns. The listener
  // joins channel and argument, "echo:" and "hi", which proves that both made the trip.
  ASSERT_TRUE(RunUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer, R"("echo:hi")");
}

}  // namespace
}  // namespace brindlex
