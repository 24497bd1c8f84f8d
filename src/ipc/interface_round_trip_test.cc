// Every interface over real pipes: the five frame interfaces on one frame channel between two
// threads (the far side answering while the near side blocks in synchronous calls), the utility
// script service on a pipe of its own, handles that still work after the trip, a synchronous call
// into a forked child process, and peers that go away while calls wait.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/files.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/string_printf.h"
#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/child_process.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"
#include "src/ipc/testing/recording_interfaces.h"
#include "src/ipc/testing/service_thread.h"

namespace brindlex {
namespace {

using test::Describe;
using test::MakeValueAnswer;
using test::RecordingInterfaces;

// A role string picks what a spawned child does: the parent passes it to SpawnChild, and
// RunInterfaceTestChild compares the role it receives with both constants. A new role also needs a
// branch there, since an unmatched one ends in return value 1.
constexpr char kFrameHandlerRole[] = "frame-handler";
constexpr char kDiesDuringSyncRole[] = "frame-handler-dies-during-sync";
// Differs from the values the child's own functions return (0 after a disconnect, 1 for an unknown
// role, 2 for an invalid pipe), so seeing 3 in the parent shows that the child ended inside the
// synchronous call.
constexpr int kDiedExitCode = 3;

// The main-process end of a frame channel: binders for the interfaces a renderer asks for.
// Lives on one sequence.
class FarFrame {
 public:
  // One implementation stands behind all five receivers, so calls on different interfaces land in
  // a single log and their relative order can be compared. The receivers keep a plain pointer to
  // it, so impl has to outlive this object.
  FarFrame(ipc::MessagePipeHandle pipe, RecordingInterfaces* impl)
      : channel_(std::move(pipe), ipc::AssociatedInterfaceChannel::Side::kSecond),
        renderer_to_main_(impl),
        main_to_renderer_(impl),
        suggestion_accept_(impl),
        suggestion_popup_(impl),
        contents_utility_(impl) {
    AddBinder(&renderer_to_main_);
    AddBinder(&main_to_renderer_);
    AddBinder(&suggestion_accept_);
    AddBinder(&suggestion_popup_);
    AddBinder(&contents_utility_);
  }

  ipc::AssociatedInterfaceChannel& channel() { return channel_; }
  ipc::AssociatedReceiver<ContentsUtilityIpc>& contents_utility() { return contents_utility_; }

 private:
  template <typename Interface>
  void AddBinder(ipc::AssociatedReceiver<Interface>* receiver) {
    // Nothing is bound up front: the registry runs this binder when the other side asks for the
    // interface, and the pending end it brings is then bound to the receiver. The bound pointer
    // refers to a member of this FarFrame, so the object has to stay at one address.
    channel_.registry()->Add<Interface>(base::BindRepeating(
        [](ipc::AssociatedReceiver<Interface>* receiver,
           ipc::PendingAssociatedReceiver<Interface> pending) {
          receiver->Bind(std::move(pending));
        },
        receiver));
  }

  // Declared before the receivers, so it is built first and destroyed last; the receivers go away
  // while the channel they are bound through still exists.
  ipc::AssociatedInterfaceChannel channel_;
  ipc::AssociatedReceiver<RendererToMainIpc> renderer_to_main_;
  ipc::AssociatedReceiver<MainToRendererIpc> main_to_renderer_;
  ipc::AssociatedReceiver<SuggestionAcceptIpc> suggestion_accept_;
  ipc::AssociatedReceiver<SuggestionPopupIpc> suggestion_popup_;
  ipc::AssociatedReceiver<ContentsUtilityIpc> contents_utility_;
};

AgentClusterId ClusterOf(uint8_t byte) {
  AgentClusterId id;
  // Repeats one byte over the whole id, which makes it easy to spot in a log: 0x22 prints as an
  // unbroken run of the digit 2.
  id.fill(byte);
  return id;
}

StructuredCloneMessage Value(std::vector<uint8_t> bytes) {
  // Every value shares the same cluster id, so only the payload tells calls apart: Value({1}) is
  // described as clone[01]@2222... and Value({2}) as clone[02]@2222...
  return test::MakeCloneMessage(std::move(bytes), ClusterOf(0x22));
}

// Two ends of one socket pair: what a transferred pipe still connects to.
struct SocketPair {
  // A test moves `sent` into a message and holds on to `kept`. If bytes written to the received
  // handle come out at `kept`, the very same socket made the trip. Close-on-exec stops a child
  // program from inheriting the raw descriptors.
  SocketPair() {
    int fds[2];
    CHECK_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    kept = ipc::MessagePipeHandle(ipc::PlatformHandle(fds[0]));
    sent = ipc::MessagePipeHandle(ipc::PlatformHandle(fds[1]));
  }
  ipc::MessagePipeHandle kept;
  ipc::MessagePipeHandle sent;
};

// Writes `text` into `pipe` and reads it back at `other`.
std::string ThroughPipe(const ipc::MessagePipeHandle& pipe,
                        const ipc::MessagePipeHandle& other,
                        const std::string& text) {
  // Writing and reading happen one after the other on the calling thread, so the text has to be
  // short enough for the socket buffer. A short write or read returns a marker text that then
  // fails the caller's comparison. Both handles are only borrowed.
  if (write(pipe.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    return "(write failed)";
  std::string read_back(text.size(), '\0');
  if (read(other.get(), read_back.data(), read_back.size()) !=
      static_cast<ssize_t>(read_back.size()))
    return "(read failed)";
  return read_back;
}

// The renderer's side on the main thread, the main process's on a service thread.
class FrameChannelTest : public ipc::test::IpcTest {
 protected:
  FrameChannelTest() {
    ipc::MessagePipe pipe;
    near_ = std::make_unique<ipc::AssociatedInterfaceChannel>(
        std::move(pipe.handle0), ipc::AssociatedInterfaceChannel::Side::kFirst);
    // A FarFrame belongs to one sequence, so it is built on the service thread. The lambda refers
    // to the local `pipe`, which is why the constructor has to wait for it to finish.
    service_.RunAndWait(
        [&] { far_ = std::make_unique<FarFrame>(std::move(pipe.handle1), &impl_); });
    // The far frame and its binders exist by now, so each of these requests finds a receiver to
    // bind to.
    near_->GetInterface(&renderer_to_main_);
    near_->GetInterface(&main_to_renderer_);
    near_->GetInterface(&suggestion_accept_);
    near_->GetInterface(&suggestion_popup_);
    near_->GetInterface(&contents_utility_);
  }
  // Without this call the unique_ptr would destroy the FarFrame on the main thread, away from the
  // sequence it lives on.
  ~FrameChannelTest() override { CloseFarFrame(); }

  void CloseFarFrame() {
    // May run twice, as when a test closes the frame and the destructor does so again: resetting
    // an empty pointer does nothing.
    service_.RunAndWait([this] { far_.reset(); });
  }

  std::vector<std::string> FarLog() {
    std::vector<std::string> log;
    // The log is copied on the thread that writes it, so no lock is needed and the caller gets a
    // snapshot that later calls do not change.
    service_.RunAndWait([&] { log = impl_.log(); });
    return log;
  }

  bool RunUntilFarLogHas(size_t count) {
    // Each check takes a fresh copy of the log. Comparing with >= means that surplus entries end
    // the wait too; tests that care about the exact calls compare the contents afterwards.
    return RunUntil([&] { return FarLog().size() >= count; });
  }

  // Members are destroyed in reverse order: the remotes go before near_, far_ before the impl_ it
  // points to, and the thread last.
  test::ServiceThread service_;
  RecordingInterfaces impl_;  // used on the service thread
  std::unique_ptr<FarFrame> far_;
  std::unique_ptr<ipc::AssociatedInterfaceChannel> near_;
  ipc::AssociatedRemote<RendererToMainIpc> renderer_to_main_;
  ipc::AssociatedRemote<MainToRendererIpc> main_to_renderer_;
  ipc::AssociatedRemote<SuggestionAcceptIpc> suggestion_accept_;
  ipc::AssociatedRemote<SuggestionPopupIpc> suggestion_popup_;
  ipc::AssociatedRemote<ContentsUtilityIpc> contents_utility_;
};

TEST_F(FrameChannelTest, EveryFrameInterfaceRoundTripsInOrder) {
  std::vector<std::string> answers;
  // Makes one-use callbacks that append, for instance, "invoke " plus the described result to
  // `answers`. They hold the vector's address, so it has to outlive the calls still waiting.
  auto value_answer = [&answers](const char* what) {
    return base::BindOnce(
        [](std::vector<std::string>* answers, const char* what, StructuredCloneMessage result) {
          answers->push_back(std::string(what) + " " + Describe(result));
        },
        &answers, what);
  };

  renderer_to_main_->SendMessage(false, "one-way", Value({1}));
  suggestion_popup_->ShowSuggestionPopup(gfx::RectF(1, 2, 3, 4), {u"v"}, {u"l"});
  renderer_to_main_->InvokeMessage(true, "invoke", Value({2}), value_answer("invoke"));
  contents_utility_->NotifyDraggableRegions(
      {{.draggable = true, .x = 0, .y = 0, .width = 100, .height = 20}});
  // The synchronous call comes after everything above, on all interfaces of the channel.
  StructuredCloneMessage sync_result;
  ASSERT_TRUE(renderer_to_main_->SendMessageSync(false, "sync", Value({3}), &sync_result));
  EXPECT_EQ(Describe(sync_result), Describe(MakeValueAnswer()));
  double level = 0;
  ASSERT_TRUE(contents_utility_->GetZoomLevel(&level));
  EXPECT_EQ(level, test::kZoomAnswer);
  contents_utility_->SetTemporaryZoom(-1.25);
  contents_utility_->NotifyFirstNonEmptyLayout();
  renderer_to_main_->SendToEmbedder("embedder", Value({4}));
  suggestion_popup_->HideSuggestionPopup();
  main_to_renderer_->DeliverMessage(true, "deliver", Value({5}));
  // The character U+263A is one 16-bit unit here and the three UTF-8 bytes e2 98 ba in the
  // expected log line below.
  suggestion_accept_->AcceptSuggestion(u"chosen \u263a");

  // One entry per call, in the order issued above and regardless of the interface used: messages
  // of associated interfaces share the channel's order. A call moved above has to move here as
  // well.
  const std::vector<std::string> expected = {
      "SendMessage(internal=0, \"one-way\", clone[01]@22222222222222222222222222222222)",
      "ShowSuggestionPopup((1,2 3x4), [\"v\"], [\"l\"])",
      "InvokeMessage(internal=1, \"invoke\", clone[02]@22222222222222222222222222222222)",
      "NotifyDraggableRegions([{1 0,0 100x20}])",
      "SendMessageSync(internal=0, \"sync\", clone[03]@22222222222222222222222222222222)",
      "GetZoomLevel()",
      "SetTemporaryZoom(-1.25)",
      "NotifyFirstNonEmptyLayout()",
      "SendToEmbedder(\"embedder\", clone[04]@22222222222222222222222222222222)",
      "HideSuggestionPopup()",
      "DeliverMessage(internal=1, \"deliver\", clone[05]@22222222222222222222222222222222)",
      "AcceptSuggestion(\"chosen \xe2\x98\xba\")",
  };
  // The calls after GetZoomLevel are one-way, so their return does not show that they arrived. The
  // log is compared only once it holds all twelve entries.
  ASSERT_TRUE(RunUntilFarLogHas(expected.size()));
  EXPECT_EQ(FarLog(), expected);
  // The answer to InvokeMessage travels back through a callback, which the far log says nothing
  // about, so it needs a wait of its own.
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 1; }));
  EXPECT_EQ(answers[0], "invoke " + Describe(MakeValueAnswer()));
}

TEST_F(FrameChannelTest, TransferredPortsAndFilesStillWorkAfterTheTrip) {
  SocketPair port_pipe;
  TransferableMessage message;
  message.message = Value({9, 8, 7});
  // The numbers reappear in hexadecimal in the log: id {11, 12} as ...0b:...0c and the 4 as #4.
  message.ports.emplace_back(std::move(port_pipe.sent), ipc::PortId{11, 12}, 4);
  renderer_to_main_->PostPortMessage("ports", std::move(message));
  ASSERT_TRUE(RunUntilFarLogHas(1));
  EXPECT_EQ(FarLog()[0],
            "PostPortMessage(\"ports\", clone[090807]@22222222222222222222222222222222 "
            "ports=[port(000000000000000b:000000000000000c #4)])");
  std::string echoed;
  service_.RunAndWait([&] {
    // The handle is taken out of the received descriptor for the write and given back afterwards,
    // so the descriptor holds its pipe again. This runs on the service thread, where impl_ keeps
    // the message, while the test thread waits and leaves `port_pipe` alone.
    ipc::MessagePipeHandle pipe = impl_.last_port_message().ports[0].TakeHandleToEntangle();
    echoed = ThroughPipe(pipe, port_pipe.kept, "through the port");
    impl_.last_port_message().ports[0].GiveDisentangledHandle(std::move(pipe));
  });
  EXPECT_EQ(echoed, "through the port");

  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  base::FilePath path = dir.GetPath().Append("snapshot.json");
  // Empty until the callback runs, which keeps "no answer yet" apart from an answer of false.
  std::optional<bool> success;
  // The open file itself goes into the call, not its path. Reading the same path after the answer
  // shows that the far side wrote through the transferred handle.
  main_to_renderer_->TakeHeapSnapshot(
      base::File(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE),
      base::BindOnce([](std::optional<bool>* success, bool written) { *success = written; },
                     &success));
  ASSERT_TRUE(RunUntil([&] { return success.has_value(); }));
  EXPECT_TRUE(*success);
  std::string contents;
  ASSERT_TRUE(base::ReadFileToString(path, &contents));
  EXPECT_EQ(contents, test::kSnapshotText);
}

TEST_F(FrameChannelTest, DyingPeerFailsPendingCalls) {
  service_.RunAndWait([&] { impl_.set_hold_answers(true); });
  // An answer callback that would tell if it ran, and whose bound state shows when it is gone.
  auto watched = std::make_shared<int>(0);
  // Once `watched` is moved into the callback, that callback holds the only strong reference. The
  // weak pointer therefore expires exactly when the callback is destroyed, and `invoke_answered`
  // tells whether it ran first.
  std::weak_ptr<int> watch = watched;
  bool invoke_answered = false;
  renderer_to_main_->InvokeMessage(false, "never answered", Value({}),
                                   base::BindOnce([](std::shared_ptr<int>, bool* answered,
                                                     StructuredCloneMessage) { *answered = true; },
                                                  std::move(watched), &invoke_answered));
  // The call has to be recorded before the hook below is installed, so that the hook meets
  // GetZoomLevel and not this one.
  ASSERT_TRUE(RunUntilFarLogHas(1));

  // The handler of the interface goes away (the channel stays) while the renderer waits.
  service_.RunAndWait([&] {
    // The reset is posted instead of done in the hook, so the receiver is not torn down while it
    // is still dispatching the GetZoomLevel call that triggered it.
    impl_.set_on_call(base::BindRepeating(
        [](test::ServiceThread* service, FarFrame* far) {
          service->task_runner()->PostTask(
              FROM_HERE,
              base::BindOnce([](FarFrame* far) { far->contents_utility().reset(); }, far));
        },
        &service_, far_.get()));
  });
  // A marker value: a failed synchronous call has to leave its output argument as it was.
  double level = 42;
  EXPECT_FALSE(contents_utility_->GetZoomLevel(&level));
  EXPECT_EQ(level, 42);
  // Later synchronous calls on the closed interface fail at once.
  EXPECT_FALSE(contents_utility_->GetZoomLevel(&level));

  // The whole channel goes: the call still waiting is dropped unanswered.
  service_.RunAndWait([&] {
    // The hook holds a plain pointer to the FarFrame, so it is cleared before CloseFarFrame
    // destroys that object.
    impl_.set_on_call({});
    impl_.DropHeldAnswers();
  });
  CloseFarFrame();
  // The callback is released on this side only after the closing of the channel has been noticed,
  // hence the wait. Checking `invoke_answered` afterwards separates a dropped callback from one
  // that ran.
  ASSERT_TRUE(RunUntil([&] { return watch.expired(); }));
  EXPECT_FALSE(invoke_answered);
  StructuredCloneMessage result = Value({0x55});
  EXPECT_FALSE(renderer_to_main_->SendMessageSync(false, "after", Value({}), &result));
  EXPECT_EQ(Describe(result), Describe(Value({0x55})));
}

using UtilityScriptServiceTest = ipc::test::IpcTest;

TEST_F(UtilityScriptServiceTest, ParamsArriveWithWorkingPortAndEndpoints) {
  test::ServiceThread service;
  RecordingInterfaces impl;
  std::unique_ptr<ipc::Receiver<UtilityScriptIpc>> receiver;
  ipc::Remote<UtilityScriptIpc> remote;
  ipc::PendingReceiver<UtilityScriptIpc> pending = remote.BindNewPipeAndPassReceiver();
  // The receiver is created on the service thread so that its calls are handled there, and it is
  // destroyed there at the end of the test.
  service.RunAndWait([&] {
    receiver = std::make_unique<ipc::Receiver<UtilityScriptIpc>>(&impl, std::move(pending));
  });

  SocketPair port_pipe, loader_pipe, context_pipe;
  UtilityScriptParams params;
  // The character U+00E9 shows up as the UTF-8 bytes c3 a9 in the log. The empty second argument
  // below checks that a zero-length string keeps its place in the list.
  params.script_path = u"/app/worker \u00e9.js";
  params.script_arguments = {"--flag", ""};
  params.runtime_option_arguments = {"--max-old-space-size=64"};
  // The second half of the id is the largest 64-bit value, so a narrower or signed conversion on
  // the way would show in the logged ffffffffffffffff.
  params.parent_port =
      ipc::MessagePortDescriptor(std::move(port_pipe.sent), ipc::PortId{1, 0xffffffffffffffff}, 0);
  // The two endpoints get different versions, 3 and 0, so swapping them would change the log to
  // pipe/v0 before pipe/v3.
  params.url_loader_factory = PendingInterfaceEndpoint(std::move(loader_pipe.sent), 3);
  params.network_context = PendingInterfaceEndpoint(std::move(context_pipe.sent), 0);
  remote->StartScriptService(std::move(params));

  std::vector<std::string> log;
  ASSERT_TRUE(RunUntil([&] {
    service.RunAndWait([&] { log = impl.log(); });
    return !log.empty();
  }));
  EXPECT_EQ(log[0],
            "StartScriptService(params(\"/app/worker \xc3\xa9.js\", [\"--flag\",\"\"], "
            "[\"--max-old-space-size=64\"], port(0000000000000001:ffffffffffffffff #0), pipe/v3, "
            "pipe/v0))");
  std::vector<std::string> echoes;
  // Each received handle is matched with the kept end of its own socket pair and carries a text of
  // its own. The port's pipe is borrowed from its descriptor and returned, while the endpoints'
  // pipes can be used in place.
  service.RunAndWait([&] {
    UtilityScriptParams& received = impl.last_script_params();
    ipc::MessagePipeHandle port = received.parent_port.TakeHandleToEntangle();
    echoes.push_back(ThroughPipe(port, port_pipe.kept, "port"));
    echoes.push_back(ThroughPipe(received.url_loader_factory.pipe, loader_pipe.kept, "loader"));
    echoes.push_back(ThroughPipe(received.network_context.pipe, context_pipe.kept, "context"));
    received.parent_port.GiveDisentangledHandle(std::move(port));
  });
  EXPECT_EQ(echoes, (std::vector<std::string>{"port", "loader", "context"}));
  // Done on the receiver's own thread, and before `impl`, which it points to, goes out of scope.
  service.RunAndWait([&] { receiver.reset(); });
}

// In the child: serves a frame channel until its parent goes away.
int ServeFrameChannel(ipc::MessagePipeHandle pipe, bool die_during_sync) {
  if (!pipe.is_valid())
    return 2;
  // The locals are declared in order of need: IPC support and the executor before the channel that
  // relies on them, and `impl` before the frame that points to it. They are destroyed in reverse.
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor;
  base::RunLoop run_loop;
  RecordingInterfaces impl;
  if (die_during_sync) {
    // The check reads the newest log entry, so it relies on a call being recorded before the hook
    // runs. _exit skips destructors and exit handlers; the kernel closes the pipe, and that is how
    // the parent learns of the end.
    impl.set_on_call(base::BindRepeating(
        [](RecordingInterfaces* impl) {
          // Ends the process instead of answering, as a crash would.
          if (impl->log().back().starts_with("SendMessageSync"))
            _exit(kDiedExitCode);
        },
        &impl));
  }
  FarFrame frame(std::move(pipe), &impl);
  // Set before the loop starts, since this is the only thing here that ends Run: once the parent
  // closes its end, the loop quits and the child returns 0.
  frame.channel().set_disconnect_handler(run_loop.QuitClosure());
  run_loop.Run();
  return 0;
}

using FrameChannelAcrossProcessesTest = ipc::test::IpcTest;

TEST_F(FrameChannelAcrossProcessesTest, SynchronousSendIsAnsweredByAChildProcess) {
  ipc::test::ChildProcess child;
  ASSERT_TRUE(ipc::test::SpawnChild(kFrameHandlerRole, &child));
  {
    // The inner scope matters: the child leaves its loop only on a disconnect, so the channel has
    // to be destroyed before child.Wait(), which would otherwise never return.
    ipc::AssociatedInterfaceChannel channel(std::move(child.pipe),
                                            ipc::AssociatedInterfaceChannel::Side::kFirst);
    ipc::AssociatedRemote<RendererToMainIpc> remote;
    channel.GetInterface(&remote);
    StructuredCloneMessage result;
    ASSERT_TRUE(remote->SendMessageSync(true, "across processes", Value({1, 2}), &result));
    EXPECT_EQ(Describe(result), Describe(MakeValueAnswer()));
    ipc::AssociatedRemote<ContentsUtilityIpc> contents;
    // Requested after a call on the first interface has already completed, so this also covers
    // adding an interface to a channel in use.
    channel.GetInterface(&contents);
    double level = 0;
    ASSERT_TRUE(contents->GetZoomLevel(&level));
    EXPECT_EQ(level, test::kZoomAnswer);
  }
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(FrameChannelAcrossProcessesTest, SynchronousSendFailsWhenTheChildDies) {
  ipc::test::ChildProcess child;
  ASSERT_TRUE(ipc::test::SpawnChild(kDiesDuringSyncRole, &child));
  // No inner scope is needed here, because the child ends by itself while the channel is still
  // open.
  ipc::AssociatedInterfaceChannel channel(std::move(child.pipe),
                                          ipc::AssociatedInterfaceChannel::Side::kFirst);
  ipc::AssociatedRemote<RendererToMainIpc> remote;
  channel.GetInterface(&remote);
  // A marker again: when the call fails, the result still has to describe as clone[07].
  StructuredCloneMessage result = Value({7});
  EXPECT_FALSE(remote->SendMessageSync(false, "fatal", Value({}), &result));
  EXPECT_EQ(Describe(result), Describe(Value({7})));
  // Shows that the child really received the call and died in it; a failure at start-up would have
  // given 1 or 2.
  EXPECT_EQ(child.Wait(), kDiedExitCode);
}

}  // namespace

// The child's side of SpawnChild. It takes over the pipe and blocks until serving ends; in the
// role that dies during a synchronous call, that call ends the process before this function can
// return.
int RunInterfaceTestChild(const std::string& role, ipc::MessagePipeHandle pipe) {
  if (role == kFrameHandlerRole)
    return ServeFrameChannel(std::move(pipe), /*die_during_sync=*/false);
  if (role == kDiesDuringSyncRole)
    return ServeFrameChannel(std::move(pipe), /*die_during_sync=*/true);
  return 1;
}

}  // namespace brindlex
