// MessagePortEndpoint: the states every script port shares (queued until started, detached,
// closed, pinned) over real pipes, and what a peer's close or a refused message does.
#include "engine/ipc/message_port_endpoint.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/ipc/record_reader.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "engine/ipc/transferable_message_record.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

Message PortMessage(uint8_t value, std::vector<MessagePortDescriptor> ports = {}) {
  const uint8_t bytes[] = {value};
  return EncodePortMessage(std::span<const uint8_t>(bytes), GetProcessAgentClusterId(),
                           std::move(ports));
}

// Records what its endpoint tells it; refuses a message whose value is 0xFF.
class RecordingClient : public MessagePortEndpoint::Client {
 public:
  RecordingClient() : endpoint(this) {}

  bool OnPortMessage(Message* message) override {
    std::span<const uint8_t> value;
    AgentClusterId sender;
    std::vector<MessagePortDescriptor> ports;
    if (!DecodePortMessage(message, &value, &sender, &ports) || value.size() != 1 ||
        value[0] == 0xFF) {
      return false;
    }
    heard.push_back(value[0]);
    for (MessagePortDescriptor& port : ports)
      received_ports.push_back(std::move(port));
    return true;
  }
  void OnPortClosed() override { ++closes; }
  void OnPortPinChanged(bool pinned) override { pins.push_back(pinned); }

  std::vector<int> heard;
  std::vector<MessagePortDescriptor> received_ports;
  int closes = 0;
  std::vector<bool> pins;
  MessagePortEndpoint endpoint;
};

class MessagePortEndpointTest : public IpcTest {
 protected:
  // Two clients entangled with the two ends of a new channel.
  void MakeChannel(RecordingClient* first, RecordingClient* second) {
    MessagePortDescriptorPair pair;
    first->endpoint.Entangle(pair.TakePort0());
    second->endpoint.Entangle(pair.TakePort1());
  }
};

TEST_F(MessagePortEndpointTest, MessagesWaitUntilStartThenArriveInOrder) {
  RecordingClient a, b;
  MakeChannel(&a, &b);
  for (uint8_t i = 1; i <= 5; ++i)
    ASSERT_TRUE(a.endpoint.Send(PortMessage(i)));
  RunBriefly();
  EXPECT_TRUE(b.heard.empty());
  b.endpoint.Start();
  ASSERT_TRUE(RunUntil([&] { return b.heard.size() == 5; }));
  EXPECT_EQ(b.heard, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Pinned exactly while started, open and entangled; each change is told once.
TEST_F(MessagePortEndpointTest, PinFollowsStartedOpenAndEntangled) {
  RecordingClient a, b;
  MakeChannel(&a, &b);
  EXPECT_FALSE(a.endpoint.pinned());
  a.endpoint.Start();
  a.endpoint.Start();
  EXPECT_TRUE(a.endpoint.pinned());
  MessagePortDescriptor moved = a.endpoint.Disentangle();
  EXPECT_FALSE(a.endpoint.pinned());
  EXPECT_FALSE(a.endpoint.IsEntangled());
  // A detached port ignores start and send; its close touches no pipe but still closes it.
  EXPECT_FALSE(a.endpoint.Send(PortMessage(1)));
  a.endpoint.Close();
  EXPECT_TRUE(a.endpoint.closed());
  EXPECT_EQ(a.closes, 1);
  EXPECT_EQ(a.pins, (std::vector<bool>{true, false}));
  EXPECT_TRUE(moved.IsValid());
}

// A port handed on takes its queued messages along: the next holder gets them, in order.
TEST_F(MessagePortEndpointTest, ATransferredPortKeepsItsUndeliveredMessages) {
  RecordingClient a, b;
  MakeChannel(&a, &b);
  ASSERT_TRUE(a.endpoint.Send(PortMessage(1)));
  ASSERT_TRUE(a.endpoint.Send(PortMessage(2)));
  RunBriefly();
  RecordingClient next;
  next.endpoint.Entangle(b.endpoint.Disentangle());
  ASSERT_TRUE(a.endpoint.Send(PortMessage(3)));
  next.endpoint.Start();
  ASSERT_TRUE(RunUntil([&] { return next.heard.size() == 3; }));
  EXPECT_EQ(next.heard, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(b.heard.empty());
}

// Closing one end closes the other (once); a peer that is not started reads nothing, so it
// hears the close when it starts. A port that refuses a message closes too, and its peer hears it.
TEST_F(MessagePortEndpointTest, CloseReachesThePeer) {
  struct Case {
    const char* name;
    bool peer_starts_late;
    bool by_refusal;
  } cases[] = {
      {"close, started peer", false, false},
      {"close, peer started afterwards", true, false},
      {"refused message", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingClient a, b;
    MakeChannel(&a, &b);
    a.endpoint.Start();
    if (!c.peer_starts_late)
      b.endpoint.Start();
    if (c.by_refusal)
      ASSERT_TRUE(b.endpoint.Send(PortMessage(0xFF)));
    else
      a.endpoint.Close();
    if (c.peer_starts_late) {
      RunBriefly();
      EXPECT_EQ(b.closes, 0);
      b.endpoint.Start();
    }
    ASSERT_TRUE(RunUntil([&] { return a.closes == 1 && b.closes == 1; }));
    a.endpoint.Close();
    b.endpoint.Close();
    EXPECT_EQ(a.closes, 1);
    EXPECT_EQ(b.closes, 1);
    EXPECT_FALSE(a.endpoint.pinned());
    EXPECT_FALSE(b.endpoint.Send(PortMessage(1)));
  }
}

// Ports travel inside messages: the received descriptor is a live end of the sent channel.
TEST_F(MessagePortEndpointTest, PortsSentInAMessageStayConnected) {
  RecordingClient a, b, kept, moved;
  MakeChannel(&a, &b);
  MakeChannel(&kept, &moved);
  std::vector<MessagePortDescriptor> ports;
  ports.push_back(moved.endpoint.Disentangle());
  ASSERT_TRUE(a.endpoint.Send(PortMessage(7, std::move(ports))));
  b.endpoint.Start();
  ASSERT_TRUE(RunUntil([&] { return b.received_ports.size() == 1; }));
  RecordingClient arrived;
  arrived.endpoint.Entangle(std::move(b.received_ports[0]));
  arrived.endpoint.Start();
  ASSERT_TRUE(kept.endpoint.Send(PortMessage(8)));
  ASSERT_TRUE(RunUntil([&] { return arrived.heard.size() == 1; }));
  EXPECT_EQ(arrived.heard, (std::vector<int>{8}));
}

}  // namespace
}  // namespace ipc::test
