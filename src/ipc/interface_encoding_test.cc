// The reading rules of the shared records that the golden rows do not show: rectangle sizes
// (negative fails, a float rounding error's worth reads as 0, integer edges saturate), booleans
// that are one bit of their byte, readers that stay inside records cut short, and values whose
// bytes are moved into the message encoding as copied ones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/ipc/message.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "gtest/gtest.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A message whose parameter record holds, at 8, a rectangle with the given raw fields.
template <typename T>
ipc::Message RectangleMessage(T x, T y, T width, T height) {
  ipc::MessageBuilder builder(1, 0, 16);
  ipc::RecordWriter rect = builder.payload().SetRecord(8, kRectangleSize);
  rect.SetPod<T>(8, x);
  rect.SetPod<T>(12, y);
  rect.SetPod<T>(16, width);
  rect.SetPod<T>(20, height);
  return std::move(builder).Finish();
}

TEST(InterfaceEncodingTest, IntegerRectanglesSaturateAndRefuseNegativeSizes) {
  struct Case {
    int32_t x, y, width, height;
    bool readable;
    int32_t read_width, read_height;
  };
  const Case cases[] = {
      {1, 2, 3, 4, true, 3, 4},
      {0, 0, 0, 0, true, 0, 0},
      {-10, -20, 5, 6, true, 5, 6},
      // The far edges stop at the 32-bit limit; the sizes shrink to fit.
      {kMax - 1, kMax - 5, 10, 10, true, 1, 5},
      {kMax, 0, kMax, kMax, true, 0, kMax},
      {kMin, kMin, kMax, kMax, true, kMax, kMax},
      {0, 0, -1, 4, false, 0, 0},
      {0, 0, 4, kMin, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    ipc::Message message = RectangleMessage<int32_t>(c.x, c.y, c.width, c.height);
    gfx::Rect rect;
    ASSERT_EQ(ReadIntegerRectangle(ipc::RecordReader::ForPayload(&message), 8, &rect), c.readable);
    if (!c.readable)
      continue;
    EXPECT_EQ(rect.x(), c.x);
    EXPECT_EQ(rect.y(), c.y);
    EXPECT_EQ(rect.width(), c.read_width);
    EXPECT_EQ(rect.height(), c.read_height);
  }
}

TEST(InterfaceEncodingTest, FloatRectanglesTakeRoundingErrorsForZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float width, height;
    bool readable;
    float read_width, read_height;
  };
  const Case cases[] = {
      {30, 0, true, 30, 0},
      {1e-7f, 2, true, 0, 2},
      {8.0f * std::numeric_limits<float>::epsilon(), 1, true, 0, 1},
      {1e-5f, 1, true, 1e-5f, 1},
      {nan, nan, true, 0, 0},
      {-1, 2, false, 0, 0},
      {2, -0.5f, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ipc::Message message = RectangleMessage<float>(1.5f, -2, c.width, c.height);
    gfx::RectF rect;
    ASSERT_EQ(ReadFloatRectangle(ipc::RecordReader::ForPayload(&message), 8, &rect), c.readable);
    if (!c.readable)
      continue;
    EXPECT_EQ(rect.x(), 1.5f);
    EXPECT_EQ(rect.y(), -2);
    EXPECT_EQ(rect.width(), c.read_width);
    EXPECT_EQ(rect.height(), c.read_height);
  }
}

TEST(InterfaceEncodingTest, BooleansAreBitZeroOfTheirByte) {
  for (uint8_t byte : {0x00, 0x01, 0xfe, 0xff, 0x02, 0x03}) {
    SCOPED_TRACE(static_cast<int>(byte));
    ipc::MessageBuilder builder(1, 0, kChannelMessageSize);
    ipc::RecordWriter params = builder.payload();
    WriteChannelMessage(params, false, "c", StructuredCloneMessage());
    params.SetUint32(8, byte);
    ipc::Message message = std::move(builder).Finish();
    ChannelMessageParams read;
    ASSERT_TRUE(ReadChannelMessage(ipc::RecordReader::ForPayload(&message), &read));
    EXPECT_EQ(read.internal, (byte & 1) != 0);
    EXPECT_EQ(read.channel, "c");
  }
}

// Stubs read without validation too (the fuzz target calls them so): a record cut short, or an
// offset into another record, fails the read instead of reaching outside the message.
TEST(InterfaceEncodingTest, ReadersFailOnRecordsCutShort) {
  ipc::MessageBuilder builder(1, 0, 16);
  ipc::RecordWriter params = builder.payload();
  UtilityScriptParams script;
  script.script_path = u"/s.js";
  script.script_arguments = {"a", "b"};
  script.runtime_option_arguments = {"c"};
  ipc::MessagePipe port, loader, context;
  script.parent_port = ipc::MessagePortDescriptor(std::move(port.handle0), ipc::PortId{1, 2}, 0);
  script.url_loader_factory = PendingInterfaceEndpoint(std::move(loader.handle0), 0);
  script.network_context = PendingInterfaceEndpoint(std::move(context.handle0), 0);
  WriteUtilityScriptParams(params, 8, std::move(script));
  ipc::Message whole = std::move(builder).Finish();
  ASSERT_EQ(whole.handles().size(), 3u);
  const std::vector<uint8_t> bytes(whole.bytes(), whole.bytes() + whole.num_bytes());
  for (size_t size = ipc::kMessageHeaderSizeV0; size <= bytes.size(); size += 8) {
    SCOPED_TRACE(size);
    std::vector<ipc::PlatformHandle> handles;
    for (int i = 0; i < 3; ++i)
      handles.push_back(ipc::MessagePipe().handle0.TakePlatformHandle());
    ipc::Message cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), std::move(handles));
    UtilityScriptParams read;
    EXPECT_EQ(ReadUtilityScriptParams(ipc::RecordReader::ForPayload(&cut), 8, &read),
              size == bytes.size());
  }
}

// A value as the serialiser leaves it: the view covers the malloc()ed bytes the message owns.
StructuredCloneMessage OwnedValue(size_t size) {
  auto* data = static_cast<uint8_t*>(std::malloc(size));
  for (size_t i = 0; i < size; ++i)
    data[i] = static_cast<uint8_t>(i * 7 + 3);
  StructuredCloneMessage value;
  value.owned_encoded_message = MessageByteBuffer(data, size);
  value.encoded_message = value.owned_encoded_message.bytes();
  value.sender_agent_cluster_id.fill(0x5a);
  return value;
}

std::vector<uint8_t> ChannelMessageBytes(bool move, StructuredCloneMessage value) {
  ipc::MessageBuilder builder(1, 0, kChannelMessageSize);
  ipc::RecordWriter params = builder.payload();
  if (move)
    WriteChannelMessage(params, true, "channel", std::move(value));
  else
    WriteChannelMessage(params, true, "channel", static_cast<const StructuredCloneMessage&>(value));
  ipc::Message message = std::move(builder).Finish();
  return std::vector<uint8_t>(message.bytes(), message.bytes() + message.num_bytes());
}

TEST(InterfaceEncodingTest, MovedValuesEncodeAsCopiedOnes) {
  for (size_t size : {size_t{0}, size_t{5}, ipc::kMinAdoptedBytes + 3, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> copied = ChannelMessageBytes(false, OwnedValue(size));
    EXPECT_EQ(ChannelMessageBytes(true, OwnedValue(size)), copied);
    // A view of bytes owned elsewhere is copied even when the value is moved.
    StructuredCloneMessage borrowed = OwnedValue(size);
    MessageByteBuffer elsewhere = std::move(borrowed.owned_encoded_message);
    EXPECT_EQ(ChannelMessageBytes(true, std::move(borrowed)), copied);

    ipc::MessageBuilder builder(1, 0, kChannelMessageSize);
    ipc::RecordWriter params = builder.payload();
    WriteChannelMessage(params, true, "channel", OwnedValue(size));
    ipc::Message message = std::move(builder).Finish();
    EXPECT_EQ(message.segments().empty(), size < ipc::kMinAdoptedBytes);
    ChannelMessageParams read;
    ASSERT_TRUE(ReadChannelMessage(ipc::RecordReader::ForPayload(&message), &read));
    EXPECT_TRUE(read.internal);
    EXPECT_EQ(read.channel, "channel");
    EXPECT_EQ(read.arguments.encoded_message.size(), size);
    EXPECT_EQ(read.arguments.sender_agent_cluster_id, OwnedValue(0).sender_agent_cluster_id);
  }
}

// A value read out of a received message points at the message's own bytes, and keeps them: it
// outlives the message, moves, and is sent on with the same bytes.
TEST(InterfaceEncodingTest, ReadValuesShareTheMessagesBytesAndOutliveIt) {
  for (size_t size : {size_t{0}, size_t{5}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> sent = ChannelMessageBytes(false, OwnedValue(size));
    ChannelMessageParams read;
    {
      // As the transport hands it over: the whole encoding in one buffer.
      ipc::Message received(sent, {});
      ASSERT_TRUE(ReadChannelMessage(ipc::RecordReader::ForPayload(&received), &read));
      const uint8_t* first = received.bytes();
      if (size > 0) {
        EXPECT_GE(read.arguments.encoded_message.data(), first);
        EXPECT_LE(read.arguments.encoded_message.data() + size, first + received.num_bytes());
      }
      // The message itself still reads the same bytes.
      EXPECT_EQ(std::vector<uint8_t>(first, first + received.num_bytes()), sent);
    }
    StructuredCloneMessage kept = std::move(read.arguments);
    const StructuredCloneMessage expected = OwnedValue(size);
    EXPECT_TRUE(std::equal(kept.encoded_message.begin(), kept.encoded_message.end(),
                           expected.encoded_message.begin(), expected.encoded_message.end()));
    EXPECT_EQ(ChannelMessageBytes(true, std::move(kept)), sent);
  }
}

}  // namespace
}  // namespace brindlex
