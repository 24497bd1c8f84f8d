// Adopted byte buffers: a message whose byte arrays adopted owned buffers must be, byte for byte,
// the message that copies them, both as built and as it arrives at the other end of a channel
// (descriptors included), also when the socket takes its frame in many small parts.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/lock.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_segment.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 8));
  return bytes;
}

// What a message is made of: one value in a record field, then more fields and objects written
// after it (a text, a nested record filled afterwards, a list of values), and descriptors.
struct Shape {
  const char* name;
  size_t value_size;
  std::vector<size_t> list_sizes;
  int descriptors = 0;
};

PlatformHandle OpenDevNull() {
  return PlatformHandle(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

// Builds `shape`, with the values adopted or copied.
Message Build(const Shape& shape, bool adopt) {
  MessageBuilder builder(7, kMessageExpectsResponse, 48);
  RecordWriter params = builder.payload();
  params.SetUint32(8, 0xfeedbeef);
  std::vector<uint8_t> value = Pattern(shape.value_size, 1);
  if (adopt)
    params.AdoptBytes(16, MessageSegment::Adopt(std::move(value)));
  else
    params.SetBytes(16, value);
  params.SetText(24, "after the value");
  RecordWriter nested = params.SetRecord(32, 24);
  ListWriter list = params.SetList(40, shape.list_sizes.size());
  for (size_t i = 0; i < shape.list_sizes.size(); ++i) {
    std::vector<uint8_t> element = Pattern(shape.list_sizes[i], static_cast<uint8_t>(i + 2));
    if (adopt)
      list.AdoptBytes(i, MessageSegment::Adopt(std::move(element)));
    else
      list.SetBytes(i, element);
  }
  // Fields of a record that lies before the adopted buffers, written after them.
  nested.SetUint64(8, 0x0102030405060708);
  nested.SetBool(16, true, 3);
  for (int i = 0; i < shape.descriptors; ++i)
    builder.AddHandle(OpenDevNull());
  Message message = std::move(builder).Finish();
  message.set_request_id(99);
  return message;
}

std::vector<uint8_t> BytesOf(const Message& message) {
  return std::vector<uint8_t>(message.bytes(), message.bytes() + message.num_bytes());
}

const Shape kShapes[] = {
    {.name = "small values are copied", .value_size = kMinAdoptedBytes - 1},
    {.name = "an aligned value", .value_size = kMinAdoptedBytes},
    {.name = "a value that needs padding", .value_size = kMinAdoptedBytes + 3},
    {.name = "a large value and a list of them",
     .value_size = (1 << 20) + 5,
     .list_sizes = {kMinAdoptedBytes + 1, 7, 2 * kMinAdoptedBytes},
     .descriptors = 2},
    {.name = "more values than a message adopts",
     .value_size = kMinAdoptedBytes + 1,
     .list_sizes = std::vector<size_t>(kMaxAdoptedSegments + 3, kMinAdoptedBytes + 5)},
};

TEST(MessageSegmentTest, AdoptedValuesEncodeAsCopiedOnes) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    Message copied = Build(shape, false);
    Message adopted = Build(shape, true);
    EXPECT_TRUE(copied.segments().empty());
    EXPECT_EQ(adopted.segments().empty(), shape.value_size < kMinAdoptedBytes);
    EXPECT_LE(adopted.segments().size(), 2 * kMaxAdoptedSegments);
    EXPECT_EQ(adopted.num_bytes(), copied.num_bytes());
    EXPECT_EQ(adopted.request_id(), 99u);
    EXPECT_EQ(BytesOf(adopted), BytesOf(copied));
    EXPECT_TRUE(adopted.segments().empty()) << "reading the bytes joins the segments";
  }
}

TEST(MessageSegmentTest, AdoptedBufferIsNotCopied) {
  std::vector<uint8_t> value = Pattern(3 * kMinAdoptedBytes, 5);
  const uint8_t* where = value.data();
  MessageBuilder builder(1, 0, 16);
  builder.payload().AdoptBytes(8, MessageSegment::Adopt(std::move(value)));
  Message message = std::move(builder).Finish();
  ASSERT_FALSE(message.segments().empty());
  EXPECT_EQ(message.segments().front().data(), where);
}

TEST(MessageSegmentTest, WritesAndMovesKeepTheSegmentsConsistent) {
  const Shape& shape = kShapes[3];
  Message adopted = Build(shape, true);
  Message copied = Build(shape, false);
  // A field past the message's own bytes (as an associated interface id would be).
  size_t last_field = copied.num_bytes() - 8;
  adopted.WriteU32(last_field, 0xabcdef01);
  copied.WriteU32(last_field, 0xabcdef01);
  EXPECT_EQ(BytesOf(adopted), BytesOf(copied));

  Message moved_from = Build(shape, true);
  size_t size = moved_from.num_bytes();
  Message moved_to(std::move(moved_from));
  EXPECT_TRUE(moved_from.IsNull());  // NOLINT(bugprone-use-after-move): checks the moved-from state
  EXPECT_EQ(moved_from.num_bytes(), 0u);
  EXPECT_EQ(moved_to.num_bytes(), size);
  Message assigned;
  assigned = std::move(moved_to);
  EXPECT_EQ(moved_to.num_bytes(), 0u);
  EXPECT_EQ(BytesOf(assigned), BytesOf(Build(shape, false)));
}

// Keeps what arrives, for the test's thread to look at.
class Collector : public Channel::Delegate {
 public:
  struct Received {
    base::Lock lock;
    std::vector<Message> messages;
    bool failed = false;
  };
  explicit Collector(std::shared_ptr<Received> received) : received_(std::move(received)) {}
  void OnChannelMessage(Message message) override {
    base::AutoLock hold(received_->lock);
    received_->messages.push_back(std::move(message));
  }
  void OnChannelError(Channel::Error error) override {
    base::AutoLock hold(received_->lock);
    received_->failed = true;
  }

 private:
  std::shared_ptr<Received> received_;
};

class NullDelegate : public Channel::Delegate {
 public:
  void OnChannelMessage(Message message) override {}
  void OnChannelError(Channel::Error error) override {}
};

struct Inode {
  dev_t device;
  ino_t inode;
  bool operator==(const Inode&) const = default;
};

Inode InodeOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0)
    return {0, 0};
  return {info.st_dev, info.st_ino};
}

class MessageSegmentChannelTest : public IpcTest {
 protected:
  // Sends every shape adopted through a channel whose socket buffers are `socket_buffer` bytes
  // (0: the system's), and checks each arrives as its copied form would.
  void SendAndCompare(int socket_buffer) {
    MessagePipe pipe;
    if (socket_buffer > 0) {
      ASSERT_EQ(setsockopt(pipe.handle0.get(), SOL_SOCKET, SO_SNDBUF, &socket_buffer,
                           sizeof(socket_buffer)),
                0);
      ASSERT_EQ(setsockopt(pipe.handle1.get(), SOL_SOCKET, SO_RCVBUF, &socket_buffer,
                           sizeof(socket_buffer)),
                0);
    }
    auto received = std::make_shared<Collector::Received>();
    std::shared_ptr<Channel> reader = Channel::Create(
        std::move(pipe.handle1), std::make_unique<Collector>(received), GetIoTaskRunner());
    std::shared_ptr<Channel> writer = Channel::Create(
        std::move(pipe.handle0), std::make_unique<NullDelegate>(), GetIoTaskRunner());
    writer->Start();
    std::vector<std::vector<uint8_t>> expected;
    std::vector<size_t> expected_descriptors;
    // Twice over, so that frames follow each other's partial writes.
    for (int round = 0; round < 2; ++round) {
      for (const Shape& shape : kShapes) {
        expected.push_back(BytesOf(Build(shape, false)));
        expected_descriptors.push_back(static_cast<size_t>(shape.descriptors));
        writer->Write(Build(shape, true));
      }
    }
    reader->Start();
    ASSERT_TRUE(RunUntil([&] {
      base::AutoLock hold(received->lock);
      return received->failed || received->messages.size() == expected.size();
    }));
    base::AutoLock hold(received->lock);
    ASSERT_FALSE(received->failed);
    PlatformHandle dev_null = OpenDevNull();
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      const Message& message = received->messages[i];
      EXPECT_EQ(BytesOf(message), expected[i]);
      ASSERT_EQ(message.handles().size(), expected_descriptors[i]);
      for (const PlatformHandle& handle : message.handles())
        EXPECT_EQ(InodeOf(handle.get()), InodeOf(dev_null.get()));
    }
    writer->ShutDown();
    reader->ShutDown();
  }
};

TEST_F(MessageSegmentChannelTest, AdoptedFramesArriveAsCopiedOnes) {
  SendAndCompare(0);
}

TEST_F(MessageSegmentChannelTest, PartlyWrittenSegmentedFramesResume) {
  // The smallest buffer the system allows: every large frame goes out in many parts, resumed at
  // arbitrary points inside and between its segments.
  SendAndCompare(1);
}

}  // namespace
}  // namespace ipc::test
