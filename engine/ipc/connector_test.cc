// Connector: pausing, passing a pipe on, closing with a reason, and what a hostile peer's bytes
// do (nothing but close the connection).
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ipc/connector.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/record_reader.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

// The payload is a 16-byte record whose one value sits at offset 8, which is where Recorder reads
// it back. The value doubles as a sequence number in these tests.
Message Numbered(int32_t value) {
  MessageBuilder builder(1, 0, 16);
  builder.payload().SetInt32(8, value);
  return std::move(builder).Finish();
}

// Keeps what arrives in arrival order, so comparing `values` with the numbers sent shows loss,
// duplication and reordering at once. It returns true each time, so no test using it ends the
// connection by refusing a message.
class Recorder : public MessageReceiver {
 public:
  bool Accept(Message* message) override {
    values.push_back(RecordReader::ForPayload(message).GetInt32(8));
    return true;
  }
  std::vector<int32_t> values;
};

struct ErrorRecord {
  bool called = false;
  std::optional<DisconnectReason> reason;
};

// The handler holds `record` as a bare pointer, so the record must still exist whenever the loop
// can run the handler. `called` is kept apart from `reason` because a break without a reason also
// leaves `reason` empty.
void WatchErrors(Connector& connector, ErrorRecord* record) {
  connector.set_connection_error_with_reason_handler(base::BindOnce(
      [](ErrorRecord* record, const std::optional<DisconnectReason>& reason) {
        record->called = true;
        record->reason = reason;
      },
      record));
}

using ConnectorTest = IpcTest;

TEST_F(ConnectorTest, PausedConnectorDeliversEverythingInOrderAfterResume) {
  MessagePipe pipe;
  Connector sender(std::move(pipe.handle0));
  Connector receiver(std::move(pipe.handle1));
  Recorder recorder;
  receiver.set_incoming_receiver(&recorder);
  // Pausing comes before the first send, so no message can slip through before the pause takes
  // hold.
  receiver.PauseIncomingMethodCallProcessing();
  for (int32_t i = 0; i < 50; ++i) {
    Message message = Numbered(i);
    ASSERT_TRUE(sender.Accept(&message));
  }
  // Gives any delivery that wrongly ignores the pause a chance to run. Without this the emptiness
  // check would pass simply because the loop had not turned.
  RunBriefly();
  EXPECT_TRUE(recorder.values.empty());
  receiver.ResumeIncomingMethodCallProcessing();
  ASSERT_TRUE(RunUntil([&] { return recorder.values.size() == 50; }));
  for (int32_t i = 0; i < 50; ++i)
    EXPECT_EQ(recorder.values[i], i);
}

TEST_F(ConnectorTest, PassingAPausedPipeOnLosesNothing) {
  MessagePipe pipe;
  Connector sender(std::move(pipe.handle0));
  auto first = std::make_unique<Connector>(std::move(pipe.handle1));
  first->PauseIncomingMethodCallProcessing();
  for (int32_t i = 0; i < 3; ++i) {
    Message message = Numbered(i);
    sender.Accept(&message);
  }
  // Lets the messages travel while nobody takes them. They have to wait in the pipe itself,
  // because anything the first connector had already read would be dropped by PassMessagePipe.
  RunBriefly();
  MessagePipeHandle passed = first->PassMessagePipe();
  // The first connector no longer has the pipe, so destroying it must not close what was passed
  // on. The checks after this would fail if it did.
  first.reset();
  ASSERT_TRUE(passed.is_valid());
  Connector second(std::move(passed));
  Recorder recorder;
  // The second connector is not paused, but delivery needs this thread's loop, which next turns in
  // RunUntil. The receiver is therefore set before the first message could be dropped for want of
  // one.
  second.set_incoming_receiver(&recorder);
  ASSERT_TRUE(RunUntil([&] { return recorder.values.size() == 3; }));
  EXPECT_EQ(recorder.values, (std::vector<int32_t>{0, 1, 2}));
}

// A port that posts and is handed on at once: what it wrote goes out before the pipe moves, also
// when its connector's start has not run yet (on a thread whose pump reads its own pipes, the
// start is a task of that thread).
class OwnThreadConnectorTest : public IpcTest {
 protected:
  OwnThreadConnectorTest() : IpcTest(MessagePumpEpoll::Create()) {}
};

TEST_F(OwnThreadConnectorTest, PassingAPipeOnAtOnceSendsWhatWasWritten) {
  MessagePipe pipe;
  auto sender = std::make_unique<Connector>(std::move(pipe.handle0));
  for (int32_t i = 0; i < 3; ++i) {
    Message message = Numbered(i);
    ASSERT_TRUE(sender->Accept(&message));
  }
  // The loop has not turned since the connector was made, so a start posted as a task is still
  // pending here. The three accepted messages must go out all the same.
  MessagePipeHandle passed = sender->PassMessagePipe();
  sender.reset();
  ASSERT_TRUE(passed.is_valid());
  // The receiving connector is made only after the sender is gone, so it depends entirely on what
  // was already written to the pipe.
  Connector receiver(std::move(pipe.handle1));
  Recorder recorder;
  receiver.set_incoming_receiver(&recorder);
  ASSERT_TRUE(RunUntil([&] { return recorder.values.size() == 3; }));
  EXPECT_EQ(recorder.values, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ConnectorTest, CloseWithReasonReachesThePeerAfterEarlierMessages) {
  MessagePipe pipe;
  auto sender = std::make_unique<Connector>(std::move(pipe.handle0));
  Connector receiver(std::move(pipe.handle1));
  Recorder recorder;
  receiver.set_incoming_receiver(&recorder);
  ErrorRecord errors;
  WatchErrors(receiver, &errors);
  Message message = Numbered(5);
  sender->Accept(&message);
  // The reason follows the message on the same pipe, so the peer should see value 5 first and the
  // error after it.
  sender->CloseWithReason(9, "closing on purpose");
  sender.reset();
  ASSERT_TRUE(RunUntil([&] { return errors.called; }));
  // Checked without running the loop again: by the time the error handler has run, the earlier
  // message must already have been delivered.
  EXPECT_EQ(recorder.values, std::vector<int32_t>{5});
  EXPECT_EQ(errors.reason, (DisconnectReason{9, "closing on purpose"}));
  // The first send moved the contents out of `message`, so only the refusal on a broken connection
  // matters here.
  EXPECT_FALSE(receiver.Accept(&message));
}

TEST_F(ConnectorTest, LargeMessagesArriveWhole) {
  MessagePipe pipe;
  Connector sender(std::move(pipe.handle0));
  Connector receiver(std::move(pipe.handle1));
  struct Sizes : MessageReceiver {
    bool Accept(Message* message) override {
      std::vector<uint8_t> bytes;
      // A refusal here ends the connection, so the count never reaches 3 and the test fails at its
      // wait instead of on a later comparison.
      if (!RecordReader::ForPayload(message).ReadBytes(8, &bytes))
        return false;
      sizes.push_back(bytes.size());
      // Only the two end bytes are marked, which catches a cut or shifted payload. front() and
      // back() need a non-empty vector, and the smallest size sent is 100.
      intact = intact && bytes.front() == 0xab && bytes.back() == 0xcd;
      return true;
    }
    std::vector<size_t> sizes;
    bool intact = true;
  } sizes;
  receiver.set_incoming_receiver(&sizes);
  // A message of 100 bytes goes between one of 3145728 and one of 1048576, so the size list also
  // shows that a small message does not overtake a large one.
  for (size_t size : {size_t{3} << 20, size_t{100}, size_t{1} << 20}) {
    std::vector<uint8_t> bytes(size, 0);
    bytes.front() = 0xab;
    bytes.back() = 0xcd;
    MessageBuilder builder(1, 0, 16);
    builder.payload().SetBytes(8, bytes);
    Message message = std::move(builder).Finish();
    sender.Accept(&message);
  }
  ASSERT_TRUE(RunUntil([&] { return sizes.sizes.size() == 3; }));
  EXPECT_EQ(sizes.sizes, (std::vector<size_t>{size_t{3} << 20, 100, size_t{1} << 20}));
  EXPECT_TRUE(sizes.intact);
}

// Bytes a hostile or broken peer might write; each must end the connection, nothing more.
TEST_F(ConnectorTest, GarbageFromThePeerClosesTheConnection) {
  struct Garbage {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Garbage kCases[] = {
      {"size not a multiple of 8", {5, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5}},
      {"zero-sized frame", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"size beyond the limit", {0xf8, 0xff, 0xff, 0x7f, 0, 0, 0, 0}},
      {"handles that never came", {8, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"too many handles", {8, 0, 0, 0, 0xff, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"a message too short for its header", {8, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Garbage& garbage : kCases) {
    SCOPED_TRACE(garbage.name);
    MessagePipe pipe;
    Connector receiver(std::move(pipe.handle1));
    Recorder recorder;
    // Refuses what it cannot read, as a router would.
    struct Refuser : MessageReceiver {
      // No case writes more than 16 bytes, so nothing that gets through as a message can reach 24
      // and be accepted.
      bool Accept(Message* message) override { return message->num_bytes() >= 24; }
    } refuser;
    receiver.set_incoming_receiver(&refuser);
    ErrorRecord errors;
    WatchErrors(receiver, &errors);
    // Writes straight to the socket, past the framing a Connector would add. `pipe.handle0` stays
    // open through the wait, so the error comes from the bytes and not from a closed peer.
    // MSG_NOSIGNAL turns a broken socket into a failed send instead of a signal that kills the
    // test.
    ASSERT_EQ(send(pipe.handle0.get(), garbage.bytes.data(), garbage.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(garbage.bytes.size()));
    ASSERT_TRUE(RunUntil([&] { return errors.called; }));
    EXPECT_FALSE(errors.reason.has_value());
  }
}

// A value too large for one message, whichever way it is written, is no broken invariant of the
// sender: the message is not sent, and the connection ends on both sides (the peer is dropped,
// never left waiting for what cannot come).
TEST_F(ConnectorTest, AMessageTooLargeToSendEndsTheConnection) {
  // The bytes alone already fill the limit, so the record and header around them push the message
  // over it.
  const std::vector<uint8_t> big(kMaxMessageBytes, 'x');
  struct Case {
    const char* name;
    void (*write)(RecordWriter params, const std::vector<uint8_t>& big);
  } const kCases[] = {
      {"copied bytes",
       [](RecordWriter params, const std::vector<uint8_t>& big) { params.SetBytes(8, big); }},
      {"adopted bytes",
       [](RecordWriter params, const std::vector<uint8_t>& big) {
         // Adopting consumes the vector, so a copy is handed over and `big` stays whole for the
         // next case.
         params.AdoptBytes(8, MessageSegment::Adopt(std::vector<uint8_t>(big)));
       }},
      {"a text after the limit was passed",
       [](RecordWriter params, const std::vector<uint8_t>& big) {
         params.SetText(8, std::string_view(reinterpret_cast<const char*>(big.data()), big.size()));
         params.SetText(16, "after");
         // Writes after the limit was passed must still be harmless, including those through the
         // nested writer that SetRecord returns. The slots at 8, 16 and 24 fill the 32-byte
         // record.
         params.SetRecord(24, 16).SetInt32(8, 1);
       }},
  };
  for (const Case& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    MessageBuilder builder(1, 0, 32);
    test_case.write(builder.payload(), big);
    EXPECT_TRUE(builder.too_large());
    Message message = std::move(builder).Finish();
    EXPECT_TRUE(message.too_large());
    // An oversized message keeps no more than a header's worth of bytes, not the payload.
    EXPECT_LE(message.num_bytes(), kMessageHeaderSizeV1);

    MessagePipe pipe;
    Connector sender(std::move(pipe.handle0));
    Connector receiver(std::move(pipe.handle1));
    Recorder recorder;
    receiver.set_incoming_receiver(&recorder);
    ErrorRecord sender_errors;
    ErrorRecord receiver_errors;
    WatchErrors(sender, &sender_errors);
    WatchErrors(receiver, &receiver_errors);
    EXPECT_FALSE(sender.Accept(&message));
    // The sender's handler runs too: this end counts as a break, not as a close of the sender's
    // own making.
    ASSERT_TRUE(RunUntil([&] { return sender_errors.called && receiver_errors.called; }));
    EXPECT_TRUE(recorder.values.empty());
  }
}

TEST_F(ConnectorTest, InheritedDescriptorMustBeAPipe) {
  EXPECT_FALSE(MessagePipeHandle::FromInheritedDescriptor(-1).is_valid());
  EXPECT_FALSE(MessagePipeHandle::FromInheritedDescriptor(12345).is_valid());
  // An ordinary pipe end is an open, valid descriptor, so its refusal shows that the kind is
  // checked and not just whether it is open.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(MessagePipeHandle::FromInheritedDescriptor(fds[0]).is_valid());
  close(fds[0]);
  close(fds[1]);
  // From here on this local hides the pipe() function, so the call above has to stay before it.
  MessagePipe pipe;
  int fd = pipe.handle1.TakePlatformHandle().Release();
  EXPECT_TRUE(MessagePipeHandle::FromInheritedDescriptor(fd).is_valid());
}

}  // namespace
}  // namespace ipc::test
