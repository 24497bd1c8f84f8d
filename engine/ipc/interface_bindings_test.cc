// Remotes, receivers, responders and synchronous calls over real pipes, between threads of this
// process; receiver sets and the binder registry; refusal of malformed messages.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/testing/run_and_wait.h"
#include "engine/base/thread.h"
#include "engine/ipc/binder_registry.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "engine/ipc/validation_errors.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

// A receiver (and its implementation) living on a thread of its own, so that the main thread
// can block in synchronous calls.
class ServiceThread {
 public:
  ServiceThread() { thread_.StartAndWaitForTesting(); }
  // The receiver holds a raw pointer to the implementation, so it goes first. Both are destroyed
  // on the thread that used them, and the wait ensures this is done before the thread stops.
  ~ServiceThread() {
    RunAndWait([this] {
      receiver_.reset();
      impl_.reset();
    });
    thread_.Stop();
  }

  // Everything is built on the service thread, because a receiver belongs to the sequence it is
  // bound on. The hold setting is applied before Bind, so the first message already sees it.
  // Capturing by reference works because the caller waits for the task.
  void Bind(PendingReceiver<EchoService> pending, bool hold_answers = false) {
    RunAndWait([&] {
      impl_ = std::make_unique<EchoServiceImpl>();
      impl_->set_hold_answers(hold_answers);
      receiver_ = std::make_unique<Receiver<EchoService>>(impl_.get());
      receiver_->Bind(std::move(pending));
    });
  }

  // Runs `task` on the service thread and waits for it.
  void RunAndWait(std::function<void()> task) {
    base::test::RunAndWait(*thread_.task_runner(), std::move(task));
  }

  // These return plain pointers to objects that live on the service thread. Tests use what they
  // point to inside RunAndWait tasks, which keeps main-thread reads from racing with message
  // handling.
  EchoServiceImpl* impl() { return impl_.get(); }
  Receiver<EchoService>* receiver() { return receiver_.get(); }

 private:
  base::Thread thread_{"EchoService"};
  std::unique_ptr<EchoServiceImpl> impl_;
  std::unique_ptr<Receiver<EchoService>> receiver_;
};

using InterfaceBindingsTest = IpcTest;

// Interleaves one-way messages and calls on one pipe. Log(2) was sent before the third Echo, so
// once the third answer is in, all three values must have been logged and no further wait is
// needed.
TEST_F(InterfaceBindingsTest, CallsAndAnswersCrossThreadsInOrder) {
  ServiceThread service;
  Remote<EchoService> remote;
  service.Bind(remote.BindNewPipeAndPassReceiver());

  std::vector<std::string> answers;
  for (int i = 0; i < 3; ++i) {
    remote->Log(i);
    remote->Echo("echo " + std::to_string(i),
                 base::BindOnce([](std::vector<std::string>* answers,
                                   const std::string& text) { answers->push_back(text); },
                                &answers));
  }
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"echo 0", "echo 1", "echo 2"}));
  std::vector<int32_t> logged;
  // The list is copied on the service thread, which is the one that appends to it.
  service.RunAndWait([&] { logged = service.impl()->logged(); });
  EXPECT_EQ(logged, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(InterfaceBindingsTest, SynchronousCallBlocksUntilTheAnswer) {
  ServiceThread service;
  Remote<EchoService> remote;
  service.Bind(remote.BindNewPipeAndPassReceiver());
  // A one-way message sent before stays ahead of the call at the receiver.
  remote->Log(7);
  std::string answer;
  EXPECT_TRUE(remote->EchoSync("sync", &answer));
  EXPECT_EQ(answer, "sync");
  EXPECT_TRUE(remote->NoopSync());
  // No wait is needed for the one-way message: it went ahead on the same pipe, so it was handled
  // before the first synchronous answer came back.
  std::vector<int32_t> logged;
  service.RunAndWait([&] { logged = service.impl()->logged(); });
  EXPECT_EQ(logged, std::vector<int32_t>{7});
}

TEST_F(InterfaceBindingsTest, SynchronousCallFailsWhenThePeerGoesAway) {
  ServiceThread service;
  Remote<EchoService> remote;
  // The receiver keeps the answer callbacks: only its going away can end the wait.
  service.Bind(remote.BindNewPipeAndPassReceiver(), /*hold_answers=*/true);
  // The main thread is about to block in EchoSync and cannot reset the receiver itself, so a third
  // thread does it. The delay gives the call time to start waiting.
  base::Thread closer("Closer");
  closer.StartAndWaitForTesting();
  closer.task_runner()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(
          [](ServiceThread* service) {
            service->RunAndWait([service] { service->receiver()->reset(); });
          },
          &service),
      base::Milliseconds(20));
  std::string answer = "unchanged";
  EXPECT_FALSE(remote->EchoSync("never answered", &answer));
  // A failed call leaves the output argument as it was, so callers must check the returned bool
  // and not the text.
  EXPECT_EQ(answer, "unchanged");
  closer.Stop();

  // Now the peer is known to be gone: the call fails at once.
  ASSERT_TRUE(RunUntil([&] { return !remote.is_connected(); }));
  EXPECT_FALSE(remote->EchoSync("again", &answer));
}

// Uses one connection for two stages: first a responder is dropped while the receiver stays bound,
// then the receiver goes away while it still holds a responder. In neither case may the Echo
// callback run.
TEST_F(InterfaceBindingsTest, PeerThatGoesAwayDropsPendingCallbacksAndRunsTheHandler) {
  ServiceThread service;
  Remote<EchoService> remote;
  service.Bind(remote.BindNewPipeAndPassReceiver(), /*hold_answers=*/true);
  bool answered = false;
  remote->Echo("held", base::BindOnce([](bool* answered, const std::string&) { *answered = true; },
                                      &answered));
  bool disconnected = false;
  remote.set_disconnect_handler(base::BindOnce([](bool* flag) { *flag = true; }, &disconnected));
  // An empty task waits just for what is already queued on the service thread. The message may
  // still be on its way, so the condition below polls until the answer is held.
  service.RunAndWait([&] {});
  ASSERT_TRUE(RunUntil([&] {
    size_t held = 0;
    service.RunAndWait([&] { held = service.impl()->held_answers().size(); });
    return held == 1;
  }));
  // Dropping the responder sends nothing and does not disturb the connection.
  service.RunAndWait([&] { service.impl()->held_answers().clear(); });
  std::string answer;
  // Answers must flow again before EchoSync, or the main thread would block on a held one. Its
  // success shows that the dropped responder left the pipe connected.
  service.RunAndWait([&] { service.impl()->set_hold_answers(false); });
  EXPECT_TRUE(remote->EchoSync("still there", &answer));
  EXPECT_FALSE(answered);

  // Holding is switched on again so that this second call is still pending when the receiver is
  // reset. The list was cleared above, so the count to wait for is one again.
  service.RunAndWait([&] { service.impl()->set_hold_answers(true); });
  remote->Echo(
      "held again",
      base::BindOnce([](bool* answered, const std::string&) { *answered = true; }, &answered));
  ASSERT_TRUE(RunUntil([&] {
    size_t held = 0;
    service.RunAndWait([&] { held = service.impl()->held_answers().size(); });
    return held == 1;
  }));
  service.RunAndWait([&] { service.receiver()->reset(); });
  ASSERT_TRUE(RunUntil([&] { return disconnected; }));
  EXPECT_FALSE(answered);
  // The responder outlived its endpoint: answering now is dropped quietly.
  service.RunAndWait([&] { std::move(service.impl()->held_answers()[0]).Run("late"); });
}

// Here the receiver lives on the main thread, like the remotes the tests connect to it, so tests
// make asynchronous calls and run the loop until the effect shows. The implementation is declared
// before the receiver that points to it and therefore outlives it.
class EchoReceiverTest : public IpcTest {
 protected:
  EchoReceiverTest() : receiver_(&impl_) {}
  EchoServiceImpl impl_;
  Receiver<EchoService> receiver_;
};

TEST(ResponderTest, AnsweringTwiceIsAProgrammingError) {
  // The endpoint is gone: the first answer is dropped quietly, the second is a fault.
  Responder responder(nullptr, EchoService::kEchoId, 1, false, 0);
  // Send returns false because there is no endpoint to send through, but the attempt still uses up
  // the responder's one answer.
  EXPECT_FALSE(responder.Send(responder.MakeResponseBuilder(16)));
  // The death test runs this statement in a child process and matches the message it dies with, so
  // the test itself carries on.
  EXPECT_DEATH(responder.Send(responder.MakeResponseBuilder(16)), "answered once");
}

TEST_F(EchoReceiverTest, PassesAnOpenFileToTheReceiver) {
  char path[] = "/tmp/brindlex-ipc-file-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The name is removed at once, while the open descriptor keeps the file alive. Nothing stays
  // behind in the directory, even if a later assertion fails.
  unlink(path);
  const std::string kContents = "contents of an open file";
  // Writing leaves the file offset at 24, the end of the text. A duplicated descriptor shares that
  // offset, so the receiving side gets the contents only by reading from the start, not from the
  // current position.
  ASSERT_EQ(write(fd, kContents.data(), kContents.size()), static_cast<ssize_t>(kContents.size()));

  Remote<EchoService> remote;
  receiver_.Bind(remote.BindNewPipeAndPassReceiver());
  std::optional<std::string> read;
  remote->ReadFile(PlatformHandle(fd), base::BindOnce([](std::optional<std::string>* read,
                                                         const std::string& text) { *read = text; },
                                                      &read));
  ASSERT_TRUE(RunUntil([&] { return read.has_value(); }));
  EXPECT_EQ(*read, kContents);
}

TEST_F(EchoReceiverTest, DisconnectReasonsReachTheOtherSide) {
  {
    Remote<EchoService> remote;
    receiver_.Bind(remote.BindNewPipeAndPassReceiver());
    std::optional<DisconnectReason> reason;
    bool called = false;
    // The separate flag is needed because an absent reason is a valid outcome: the optional alone
    // could not tell a handler that ran without a reason from one that did not run.
    remote.set_disconnect_with_reason_handler(base::BindOnce(
        [](bool* called, std::optional<DisconnectReason>* out,
           const std::optional<DisconnectReason>& reason) {
          *called = true;
          *out = reason;
        },
        &called, &reason));
    receiver_.ResetWithReason(42, "the receiver is done");
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_EQ(reason, (DisconnectReason{42, "the receiver is done"}));
  }
  {
    Remote<EchoService> remote;
    receiver_.Bind(remote.BindNewPipeAndPassReceiver());
    std::optional<DisconnectReason> reason;
    bool called = false;
    // The same exchange in the other direction: the receiver has the handler and the remote gives
    // the reason.
    receiver_.set_disconnect_with_reason_handler(base::BindOnce(
        [](bool* called, std::optional<DisconnectReason>* out,
           const std::optional<DisconnectReason>& reason) {
          *called = true;
          *out = reason;
        },
        &called, &reason));
    remote.ResetWithReason(7, "exit code");
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_EQ(reason, (DisconnectReason{7, "exit code"}));
  }
  {
    // A plain close carries no reason.
    Remote<EchoService> remote;
    // The block above closed the remote's end and left the receiver bound to a dead pipe, so it is
    // reset before it is bound again.
    receiver_.reset();
    receiver_.Bind(remote.BindNewPipeAndPassReceiver());
    // Starts with a value on purpose. The final check passes only if the handler replaced it with
    // an empty optional.
    std::optional<DisconnectReason> reason{DisconnectReason{1, "x"}};
    bool called = false;
    remote.set_disconnect_with_reason_handler(base::BindOnce(
        [](bool* called, std::optional<DisconnectReason>* out,
           const std::optional<DisconnectReason>& reason) {
          *called = true;
          *out = reason;
        },
        &called, &reason));
    receiver_.reset();
    ASSERT_TRUE(RunUntil([&] { return called; }));
    EXPECT_FALSE(reason.has_value());
  }
}

// Raw messages written straight into a receiver's pipe.
struct BadMessageCase {
  const char* name;
  // A function instead of a ready message, so that each case builds its message when its turn
  // comes.
  std::function<Message()> build;
  ValidationError error;
  uint32_t field_position;
};

// Each case sends one faulty message over a fresh pipe and expects one report, a disconnect on
// both sides and no logged value. Position 0 goes with faults of the message or record as a whole,
// and position 1 with the text or handle field at offset 8.
TEST_F(EchoReceiverTest, MalformedMessagesAreRefusedAndCloseTheConnection) {
  const BadMessageCase kCases[] = {
      {"unknown method", [] { return MessageBuilder(0x7777, 0, 8).Finish(); },
       ValidationError::kUnknownMethod, 0},
      {"text missing",
       [] { return MessageBuilder(EchoService::kEchoId, kMessageExpectsResponse, 16).Finish(); },
       ValidationError::kUnexpectedNull, 1},
      {"record too small", [] { return MessageBuilder(EchoService::kLogId, 0, 8).Finish(); },
       ValidationError::kUnexpectedRecordHeader, 0},
      {"handle index without a handle",
       [] {
         // Writes handle index 0 into the field but attaches no handle, so even the lowest index
         // points past the end of an empty list.
         MessageBuilder builder(EchoService::kReadFileId, kMessageExpectsResponse, 16);
         builder.payload().SetUint32(8, 0);
         return std::move(builder).Finish();
       },
       ValidationError::kIllegalHandle, 1},
      {"synchronous flag on an asynchronous method",
       [] {
         // The text is filled in properly, which leaves the synchronous flag as the one fault to
         // report.
         MessageBuilder builder(EchoService::kEchoId, kMessageExpectsResponse | kMessageIsSync, 16);
         builder.payload().SetText(8, "x");
         return std::move(builder).Finish();
       },
       ValidationError::kInvalidMessageHeader, 0},
  };
  for (const BadMessageCase& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    std::vector<ValidationReport> reports;
    // Lives for one iteration, so a case sees its own reports. It is declared after the vector it
    // fills and is removed before that vector is destroyed.
    ScopedValidationErrorObserver observer(
        base::BindRepeating([](std::vector<ValidationReport>* reports,
                               const ValidationReport& report) { reports->push_back(report); },
                            &reports));
    MessagePipe pipe;
    // The receiver is shared by all cases and is still bound to the pipe of the previous one, so
    // it is reset first.
    receiver_.reset();
    receiver_.Bind(PendingReceiver<EchoService>(std::move(pipe.handle0)));
    bool receiver_disconnected = false;
    receiver_.set_disconnect_handler(
        base::BindOnce([](bool* flag) { *flag = true; }, &receiver_disconnected));
    // A bare connector sends whatever message it is given, where a remote would build well-formed
    // calls.
    Connector sender(std::move(pipe.handle1));
    bool sender_disconnected = false;
    sender.set_connection_error_handler(
        base::BindOnce([](bool* flag) { *flag = true; }, &sender_disconnected));
    Message message = test_case.build();
    // Accept succeeds even for a bad message: the checks happen where it is read, and the sender
    // learns of the refusal through the disconnect.
    ASSERT_TRUE(sender.Accept(&message));
    ASSERT_TRUE(RunUntil([&] { return receiver_disconnected && sender_disconnected; }));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, test_case.error);
    EXPECT_EQ(reports[0].field_position, test_case.field_position);
    EXPECT_EQ(reports[0].interface_name, EchoService::Name_);
    EXPECT_FALSE(reports[0].is_response);
    EXPECT_TRUE(impl_.logged().empty());
  }
}

TEST_F(EchoReceiverTest, UnreadableAnswerIsReportedAndItsCallbackNotRun) {
  MessagePipe pipe;
  Remote<EchoService> remote(PendingRemote<EchoService>(std::move(pipe.handle0), 0));
  // The test plays the receiving side by hand, so that it can send back an answer no real
  // implementation would produce.
  Connector peer(std::move(pipe.handle1));
  std::optional<uint64_t> request_id;
  // Notes the request id and accepts the message without answering, which leaves the remote's
  // callback pending.
  struct Capture : MessageReceiver {
    std::optional<uint64_t>* id;
    bool Accept(Message* message) override {
      *id = message->request_id();
      return true;
    }
  } capture;
  capture.id = &request_id;
  peer.set_incoming_receiver(&capture);
  bool answered = false;
  remote->Echo(
      "x", base::BindOnce([](bool* answered, const std::string&) { *answered = true; }, &answered));
  ASSERT_TRUE(RunUntil([&] { return request_id.has_value(); }));

  std::vector<ValidationReport> reports;
  ScopedValidationErrorObserver observer(
      base::BindRepeating([](std::vector<ValidationReport>* reports,
                             const ValidationReport& report) { reports->push_back(report); },
                          &reports));
  // An answer whose text is missing.
  Message answer = MessageBuilder(EchoService::kEchoId, kMessageIsResponse, 16).Finish();
  // The id has to match the pending Echo, so that the answer is taken as the reply to that call
  // and its missing text is what gets reported.
  answer.set_request_id(*request_id);
  peer.Accept(&answer);
  // A bad answer ends the connection from the remote's side, just as a bad request does from the
  // receiver's.
  ASSERT_TRUE(RunUntil([&] { return !remote.is_connected(); }));
  EXPECT_FALSE(answered);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].error, ValidationError::kUnexpectedNull);
  EXPECT_TRUE(reports[0].is_response);
  EXPECT_EQ(reports[0].method_ordinal, 1u);
}

// Two receivers share one implementation, so the set's current_receiver() is how a handler tells
// which connection it is serving. It is read here during a message and during a disconnect.
TEST_F(InterfaceBindingsTest, ReceiverSetDropsReceiversWhoseRemoteWentAway) {
  EchoServiceImpl impl;
  ReceiverSet<EchoService> receivers;
  Remote<EchoService> first, second;
  ReceiverId first_id = receivers.Add(&impl, first.BindNewPipeAndPassReceiver());
  ReceiverId second_id = receivers.Add(&impl, second.BindNewPipeAndPassReceiver());
  std::vector<ReceiverId> gone;
  receivers.set_disconnect_handler(base::BindRepeating(
      [](std::vector<ReceiverId>* gone, ReceiverSet<EchoService>* set) {
        gone->push_back(set->current_receiver());
      },
      &gone, &receivers));
  // Zero stands for no message so far, which means the wait below relies on the set giving out ids
  // other than zero.
  ReceiverId seen = 0;
  impl.set_on_message(base::BindRepeating(
      [](ReceiverId* seen, ReceiverSet<EchoService>* set) { *seen = set->current_receiver(); },
      &seen, &receivers));
  second->Log(1);
  ASSERT_TRUE(RunUntil([&] { return seen != 0; }));
  EXPECT_EQ(seen, second_id);

  first.reset();
  ASSERT_TRUE(RunUntil([&] { return !gone.empty(); }));
  EXPECT_EQ(gone, std::vector<ReceiverId>{first_id});
  // The set removed the disconnected receiver by itself, and the second one stays bound.
  EXPECT_EQ(receivers.size(), 1u);
}

TEST_F(InterfaceBindingsTest, BinderRegistryBindsByNameAndRefusesUnknownNames) {
  EchoServiceImpl impl;
  ReceiverSet<EchoService> receivers;
  BinderRegistry registry;
  // The binder gets the typed pending end and adds it to the set, which then keeps the receiver
  // alive. The registry itself only finds the binder by the interface's name.
  registry.Add<EchoService>(base::BindRepeating(
      [](EchoServiceImpl* impl, ReceiverSet<EchoService>* receivers,
         PendingReceiver<EchoService> receiver) { receivers->Add(impl, std::move(receiver)); },
      &impl, &receivers));

  Remote<EchoService> bound;
  EXPECT_TRUE(registry.TryBind(bound.BindNewPipeAndPassReceiver()));
  std::string answer;
  bound->Echo(
      "bound",
      base::BindOnce([](std::string* out, const std::string& text) { *out = text; }, &answer));
  ASSERT_TRUE(RunUntil([&] { return !answer.empty(); }));

  Remote<EchoService> refused;
  std::optional<DisconnectReason> reason;
  bool called = false;
  // Made by hand because the refused request needs a name that differs from the remote's own
  // interface, and this TryBind overload takes a name and a bare handle.
  MessagePipe pipe;
  refused.Bind(PendingRemote<EchoService>(std::move(pipe.handle0), 0));
  refused.set_disconnect_with_reason_handler(base::BindOnce(
      [](bool* called, std::optional<DisconnectReason>* out,
         const std::optional<DisconnectReason>& reason) {
        *called = true;
        *out = reason;
      },
      &called, &reason));
  // A refusal still takes the handle and closes it with a reason, so the requester gets a
  // disconnect instead of waiting on a pipe nobody serves.
  EXPECT_FALSE(registry.TryBind("brindlex.test.Missing", std::move(pipe.handle1)));
  ASSERT_TRUE(RunUntil([&] { return called; }));
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(reason->custom_reason, kUnknownInterfaceReason);
  // The description is a fixed text followed by the requested name, so the other side can tell
  // which interface was refused.
  EXPECT_EQ(reason->description,
            std::string(kUnknownInterfaceDescription) + "brindlex.test.Missing");
}

}  // namespace
}  // namespace ipc::test
