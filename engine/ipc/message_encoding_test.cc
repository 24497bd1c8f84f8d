// The encoding: golden bytes of what the builder writes, the reader's view of it, and the
// validator's verdict (error kind and field position) on malformed records.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/ipc/message.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"
#include "gtest/gtest.h"

namespace ipc {
namespace {

// Puts a space between groups of 8 bytes for reading only: the golden test strips spaces from both
// strings before it compares them.
std::string Hex(const Message& message) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < message.num_bytes(); ++i) {
    if (i && i % 8 == 0)
      hex += ' ';
    hex += kDigits[message.bytes()[i] >> 4];
    hex += kDigits[message.bytes()[i] & 15];
  }
  return hex;
}

// Messages shaped like the runtime's own: a boolean, a text and an encoded value.
constexpr uint32_t kSendMessageId = 0x587d7c19;
// Verdicts number fields from 1 in the order of this table: the text is 2 and the bytes are 3.
// Position 0 comes with verdicts on the message as a whole or on its outermost record.
constexpr FieldLayout kSendFields[] = {
    {.offset = 8, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kBytes},
};
constexpr RecordLayout kSendParams{.size = 32, .fields = kSendFields};

// The handle takes 8 bytes, index and padding, so the endpoint starts at 16. Behind a 24-byte
// message header the two indices lie at bytes 32 and 40 of the message; the malformed cases
// overwrite the second.
constexpr FieldLayout kHandleFields[] = {
    {.offset = 8, .kind = FieldKind::kHandle},
    {.offset = 16, .kind = FieldKind::kInterfaceEndpoint},
};
constexpr RecordLayout kHandleParams{.size = 24, .fields = kHandleFields};

constexpr FieldLayout kRectFields[] = {
    {.offset = 8, .kind = FieldKind::kNumber},
    {.offset = 12, .kind = FieldKind::kNumber},
    {.offset = 16, .kind = FieldKind::kNumber},
    {.offset = 20, .kind = FieldKind::kNumber},
};
constexpr RecordLayout kRect{.size = 24, .fields = kRectFields};
// The boolean's byte is followed by 7 unused ones, which keeps the 8-byte offset at 16 aligned.
constexpr FieldLayout kRegionFields[] = {
    {.offset = 8, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kRecord, .record = &kRect},
};
constexpr RecordLayout kRegion{.size = 24, .fields = kRegionFields};
constexpr FieldLayout kRegionListFields[] = {
    {.offset = 8, .kind = FieldKind::kList, .record = &kRegion, .element = FieldKind::kRecord},
};
constexpr RecordLayout kRegionListParams{.size = 16, .fields = kRegionListFields};

// Declared ahead because kNodeFields needs its address while kNode needs kNodeFields. The layout
// refers to itself, so the data alone decides how deep a chain goes; a null offset ends it, hence
// nullable.
extern const RecordLayout kNode;
constexpr FieldLayout kNodeFields[] = {
    {.offset = 8, .kind = FieldKind::kRecord, .record = &kNode, .nullable = true},
};
constexpr RecordLayout kNode{.size = 16, .fields = kNodeFields};

// InvokeMessage alone has a response layout. The answer test relies on that: the same answer under
// SendMessage's id is refused as an unknown method.
constexpr MethodInfo kMethods[] = {
    {.name = "SendMessage", .id = kSendMessageId, .params = &kSendParams},
    {.name = "InvokeMessage", .id = 0x2600163c, .params = &kSendParams, .response = &kSendParams},
    {.name = "TakeHandles", .id = 3, .params = &kHandleParams},
    {.name = "Regions", .id = 4, .params = &kRegionListParams},
    {.name = "Chain", .id = 5, .params = &kNode},
};
constexpr InterfaceInfo kInfo{.name = "brindlex.test.Encoding", .methods = kMethods};

// With flags 0 the header is 24 bytes. For "ping" and {1, 2, 3} each array pads to 16 bytes, so
// the second one starts at 72 and the message ends at 88.
Message SendMessage(bool internal, std::string_view channel, std::vector<uint8_t> arguments) {
  MessageBuilder builder(kSendMessageId, 0, kSendParams.size);
  RecordWriter params = builder.payload();
  params.SetBool(8, internal);
  params.SetText(16, channel);
  params.SetBytes(24, arguments);
  return std::move(builder).Finish();
}

struct GoldenCase {
  const char* name;
  std::function<Message()> build;
  uint32_t id;
  uint32_t flags;
  uint32_t record_size;
  const char* hex;
};

// Offsets in the expected bytes count from the field that holds them. In the first case the text's
// field is at 24 + 16 = 40 and holds 16, so its array is at 56; the bytes' field is at 48 and
// holds 24, which gives 72. Numbers stand lowest byte first: 0x587d7c19 reads 197c7d58.
TEST(MessageEncodingTest, BuilderWritesGoldenBytes) {
  const GoldenCase kCases[] = {
      {"one-way: boolean, text, bytes",
       [] {
         return SendMessage(true, "ping", {1, 2, 3});
       },
       kSendMessageId, 0, 32,
       // header v0: size 24, version 0, interface 0, id, flags 0, nonce 0
       "18000000 00000000 00000000 197c7d58 00000000 00000000 "
       // record: size 32, version 0; bit 0 set; channel at +16; arguments at +24
       "20000000 00000000 01000000 00000000 10000000 00000000 18000000 00000000 "
       // "ping": 12 bytes, 4 elements, padded; {1,2,3}: 11 bytes, 3 elements, padded
       "0c000000 04000000 70696e67 00000000 0b000000 03000000 01020300 00000000"},
      {"call: version 1 header, empty text",
       [] {
         // This header is 32 bytes, so the record starts at 32. Its boolean is never set and stays
         // zero.
         MessageBuilder builder(0x2600163c, kMessageExpectsResponse, 32);
         // Both offsets come out as 16: the text's field at 48 points to 64, its empty array takes
         // just the 8 bytes of its header, and the bytes' field at 56 points to 72.
         builder.payload().SetText(16, "");
         builder.payload().SetBytes(24, {});
         return std::move(builder).Finish();
       },
       0x2600163c, 1, 32,
       "20000000 01000000 00000000 3c160026 01000000 00000000 00000000 00000000 "
       "20000000 00000000 00000000 00000000 10000000 00000000 10000000 00000000 "
       "08000000 00000000 08000000 00000000"},
      {"synchronous answer with its request id",
       [] {
         // The two flags combine to 6. An answer gets the version 1 header too, which has the room
         // that set_request_id() needs below.
         MessageBuilder builder(0x44192aec, kMessageIsResponse | kMessageIsSync, 16);
         const uint8_t kNine[] = {9};
         builder.payload().SetBytes(8, kNine);
         Message message = std::move(builder).Finish();
         message.set_request_id(0x0102030405060708);
         message.set_trace_nonce(7);
         return message;
       },
       0x44192aec, 6, 16,
       "20000000 01000000 00000000 ec2a1944 06000000 07000000 08070605 04030201 "
       "10000000 00000000 08000000 00000000 09000000 01000000 09000000 00000000"},
      {"handle and interface endpoint",
       [] {
         // Handles are numbered in the order they are added, 0 and then 1. The bytes hold these
         // indices and not the platform's own values, so they are the same on every run.
         MessageBuilder builder(3, 0, 24);
         builder.payload().SetHandle(8, MessagePipe().handle0.TakePlatformHandle());
         builder.payload().SetInterfaceEndpoint(16, MessagePipe().handle1, 3);
         return std::move(builder).Finish();
       },
       3, 0, 24,
       "18000000 00000000 00000000 03000000 00000000 00000000 "
       "18000000 00000000 00000000 00000000 01000000 03000000"},
      {"16-bit text: a record holding the units",
       [] {
         // Two hops: the field at 32 points to a record at 40, whose field at 48 points to the
         // array at 56. The array's count is 2 units, while its size is 8 + 2 * 2 = 12 bytes.
         MessageBuilder builder(0x17c6634a, 0, 16);
         builder.payload().SetText16(8, u"hi");
         return std::move(builder).Finish();
       },
       0x17c6634a, 0, 16,
       "18000000 00000000 00000000 4a63c617 00000000 00000000 "
       "10000000 00000000 08000000 00000000 "
       "10000000 00000000 08000000 00000000 0c000000 02000000 68006900 00000000"},
      {"list of texts: an array of offsets",
       [] {
         // The array of offsets takes 8 + 2 * 8 = 24 bytes from 40. Element 0 at 48 holds 16 and
         // points to 64; element 1 at 56 holds 24 and points to 80, past the 9 bytes of "a" padded
         // to 16.
         MessageBuilder builder(9, 0, 16);
         ListWriter list = builder.payload().SetList(8, 2);
         list.SetText(0, "a");
         list.SetText(1, "bc");
         return std::move(builder).Finish();
       },
       9, 0, 16,
       "18000000 00000000 00000000 09000000 00000000 00000000 "
       "10000000 00000000 08000000 00000000 "
       "18000000 02000000 10000000 00000000 18000000 00000000 "
       "09000000 01000000 61000000 00000000 0a000000 02000000 62630000 00000000"},
  };
  for (const GoldenCase& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    Message message = test_case.build();
    EXPECT_EQ(message.name(), test_case.id);
    EXPECT_EQ(message.flags(), test_case.flags);
    EXPECT_EQ(RecordReader::ForPayload(&message).num_bytes(), test_case.record_size);
    std::string expected = test_case.hex;
    expected.erase(std::remove(expected.begin(), expected.end(), ' '), expected.end());
    std::string actual = Hex(message);
    actual.erase(std::remove(actual.begin(), actual.end(), ' '), actual.end());
    EXPECT_EQ(actual, expected);
  }
}

TEST(MessageEncodingTest, BooleanIsBitZeroAndLeavesTheOtherBits) {
  Message message = SendMessage(false, "c", {});
  // Another writer's bits in the same byte.
  message.mutable_bytes()[message.payload_offset() + 8] = 0xfe;
  // 0xfe has every bit but the lowest set, so a reader that tested the whole byte for non-zero
  // would answer true here.
  EXPECT_FALSE(RecordReader::ForPayload(&message).GetBool(8));
  message.mutable_bytes()[message.payload_offset() + 8] = 0xff;
  EXPECT_TRUE(RecordReader::ForPayload(&message).GetBool(8));

  MessageBuilder builder(kSendMessageId, 0, 32);
  // Fills the high bits first, so that 0xf1 below shows SetBool() adding its bit to them; storing
  // a plain 1 would leave 0x01.
  builder.At(builder.payload().offset())[8] = 0xf0;
  builder.payload().SetBool(8, true);
  EXPECT_EQ(builder.At(builder.payload().offset())[8], 0xf1);
}

TEST(MessageEncodingTest, ReaderReadsWhatTheBuilderWrote) {
  MessageBuilder builder(4, 0, 16);
  ListWriter regions = builder.payload().SetList(8, 2);
  for (size_t i = 0; i < 2; ++i) {
    // Each region is followed at once by its rectangle, before the next region is appended; the
    // validation below depends on this order.
    RecordWriter region = regions.SetRecord(i, 24);
    region.SetBool(8, i == 1);
    RecordWriter rect = region.SetRecord(16, 24);
    // The index tells the two rectangles apart, and the -5 below covers the sign. The numbers at
    // 12 and 20 are never set and stay zero.
    rect.SetInt32(8, static_cast<int32_t>(i));
    rect.SetInt32(16, -5);
  }
  Message message = std::move(builder).Finish();
  ASSERT_TRUE(ValidateRequest(kInfo, message).ok());

  ListReader list;
  ASSERT_TRUE(RecordReader::ForPayload(&message).ReadList(8, &list));
  ASSERT_EQ(list.size(), 2u);
  RecordReader region, rect;
  // Reads the second element, whose boolean and first number are not zero, so a read of the wrong
  // element or of blank bytes would show.
  ASSERT_TRUE(list.ReadRecord(1, &region));
  EXPECT_TRUE(region.GetBool(8));
  ASSERT_TRUE(region.ReadRecord(16, &rect));
  EXPECT_EQ(rect.GetInt32(8), 1);
  EXPECT_EQ(rect.GetInt32(16), -5);
  // Past the record's end a field reads as 0, as an older sender's missing field would.
  EXPECT_EQ(rect.GetInt32(40), 0);
  EXPECT_FALSE(list.ReadRecord(2, &region));
}

TEST(MessageEncodingTest, EmptyTextIsAnEmptyArrayNotNull) {
  Message message = SendMessage(false, "", {});
  ASSERT_TRUE(ValidateRequest(kInfo, message).ok());
  // Starts out non-empty, so the check below proves that ReadText() wrote the empty result and did
  // not just leave the string alone.
  std::string channel = "unchanged";
  EXPECT_TRUE(RecordReader::ForPayload(&message).ReadText(16, &channel));
  EXPECT_EQ(channel, "");
}

TEST(MessageEncodingTest, HandlesAreTakenOnce) {
  MessagePipe pipe;
  MessageBuilder builder(3, 0, 24);
  builder.payload().SetHandle(8, pipe.handle0.TakePlatformHandle());
  builder.payload().SetInterfaceEndpoint(16, std::move(pipe.handle1), 2);
  Message message = std::move(builder).Finish();
  ASSERT_TRUE(ValidateRequest(kInfo, message).ok());
  // The reader gets a pointer to the message because taking a handle changes it: the first
  // TakeHandle() moves the handle out and the second finds none. The endpoint has a handle of its
  // own and is not affected.
  RecordReader params = RecordReader::ForPayload(&message);
  EXPECT_TRUE(params.TakeHandle(8).is_valid());
  EXPECT_FALSE(params.TakeHandle(8).is_valid());
  MessagePipeHandle endpoint;
  uint32_t version = 0;
  EXPECT_TRUE(params.TakeInterfaceEndpoint(16, &endpoint, &version));
  EXPECT_EQ(version, 2u);
}

TEST(MessageEncodingTest, MessagePortDescriptorRoundTrips) {
  MessagePortDescriptorPair pair;
  MessagePortDescriptor port = pair.TakePort0();
  // Read now, because WriteTo() leaves the descriptor invalid.
  PortId id = port.id();
  // Taking the handle and giving it back leaves the sequence number at 1, so the round trip has to
  // carry a value that a zeroed field could not imitate.
  MessagePipeHandle pipe = port.TakeHandleToEntangle();
  port.GiveDisentangledHandle(std::move(pipe));
  EXPECT_EQ(port.sequence_number(), 1u);

  static const FieldLayout kFields[] = {
      {.offset = 8, .kind = FieldKind::kRecord, .record = &kMessagePortDescriptorLayout}};
  static const RecordLayout kParams{.size = 16, .fields = kFields};
  MessageBuilder builder(1, 0, 16);
  RecordWriter params = builder.payload();
  port.WriteTo(params, 8);
  EXPECT_FALSE(port.IsValid());
  Message message = std::move(builder).Finish();
  EXPECT_EQ(message.handles().size(), 1u);
  // Checks the record directly against kParams, as kInfo lists no method with id 1.
  ASSERT_TRUE(ValidateRecord(kParams, message, message.payload_offset()).ok());

  MessagePortDescriptor read;
  ASSERT_TRUE(MessagePortDescriptor::ReadFrom(RecordReader::ForPayload(&message), 8, &read));
  EXPECT_EQ(read.id(), id);
  EXPECT_EQ(read.sequence_number(), 1u);
  EXPECT_TRUE(read.TakeHandleToEntangle().is_valid());
}

// Malformed records: each case spoils a valid message and names the verdict.
struct MalformedCase {
  const char* name;
  std::function<Message()> build;
  std::function<void(Message&)> spoil;
  ValidationError error;
  // Counted in the record that holds the offending field: a bad rectangle is field 2 of its
  // region, although the region itself hangs off field 1 of the parameters.
  uint32_t field_position;
};

// Overwrites bytes in place, so everything after them keeps its position. `offset` counts from the
// start of the message, and the caller keeps all 4 bytes inside it.
void PutU32(Message& message, size_t offset, uint32_t value) {
  std::memcpy(message.mutable_bytes() + offset, &value, sizeof(value));
}
void PutU64(Message& message, size_t offset, uint64_t value) {
  std::memcpy(message.mutable_bytes() + offset, &value, sizeof(value));
}
// Only the byte count shrinks; the offsets and sizes inside still describe the full message. The
// result has no handles, so this suits messages that carry none.
Message Truncated(Message message, size_t size) {
  std::vector<uint8_t> bytes = message.TakeBytes();
  bytes.resize(size);
  return Message(std::move(bytes), {});
}

// `depth` includes the parameter record: Chain(1) is that record alone, since the loop starts at
// 1. Each round hangs a new record off the last one, and the innermost offset stays null.
Message Chain(int depth) {
  MessageBuilder builder(5, 0, 16);
  RecordWriter node = builder.payload();
  for (int i = 1; i < depth; ++i)
    node = node.SetRecord(8, 16);
  return std::move(builder).Finish();
}

// The list field is at 32, its array at 40 with the one element at 48, the region at 56 and the
// rectangle at 80. The malformed cases spoil 48 and 80.
Message Regions(int width) {
  MessageBuilder builder(4, 0, 16);
  RecordWriter rect = builder.payload().SetList(8, 1).SetRecord(0, 24).SetRecord(16, 24);
  rect.SetInt32(16, width);
  return std::move(builder).Finish();
}

// The first case leaves its message alone and must pass, which ties the later verdicts to what
// each case changes. Among the header cases, 16 bytes are fewer than the 24 of a version 0 header,
// and flags of 1 ask for an answer although that header has no room for a request id.
TEST(MessageValidatorTest, RefusesMalformedRecordsWithKindAndField) {
  auto send = [] { return SendMessage(true, "ping", {1, 2, 3}); };
  // Offsets in `send`'s bytes: record at 24, channel field at 40, arguments field at 48, the
  // channel's array at 56.
  auto nothing = [](Message&) {};
  // Offsets add to the field's position: 40 + 17 = 57 is no multiple of 8; 48 + 8 = 56 is the
  // array that field 2 already claimed; ~7 is 2^64 - 8, so the sum wraps to 32, inside the message
  // but before the field. An array of 100 one-byte elements needs 108 bytes where its header says
  // 12, and a size of 1000 from 56 runs past the end at 88. Cut to 56 bytes, the message ends
  // right where the text's offset points.
  const MalformedCase kCases[] = {
      {"valid", send, nothing, ValidationError::kNone, 0},
      {"null text", send, [](Message& m) { PutU64(m, 40, 0); }, ValidationError::kUnexpectedNull,
       2},
      {"misaligned offset", send, [](Message& m) { PutU64(m, 40, 17); },
       ValidationError::kMisalignedObject, 2},
      {"offset out of the message", send, [](Message& m) { PutU64(m, 48, 1u << 20); },
       ValidationError::kIllegalPointer, 3},
      {"offset that wraps around", send, [](Message& m) { PutU64(m, 40, ~uint64_t{7}); },
       ValidationError::kIllegalPointer, 2},
      {"two fields sharing one array", send, [](Message& m) { PutU64(m, 48, 8); },
       ValidationError::kIllegalMemoryRange, 3},
      {"record too small", send, [](Message& m) { PutU32(m, 24, 16); },
       ValidationError::kUnexpectedRecordHeader, 0},
      {"record larger than the message", send,
       [](Message& m) {
         // Size and version change together: the header then describes a longer record of version
         // 1, and the verdict comes from the range, 24 + 4096 against 88 bytes, not from the
         // header.
         PutU32(m, 24, 4096);
         PutU32(m, 28, 1);
       },
       ValidationError::kIllegalMemoryRange, 0},
      {"array count beyond its size", send, [](Message& m) { PutU32(m, 60, 100); },
       ValidationError::kUnexpectedArrayHeader, 2},
      {"array beyond the message", send, [](Message& m) { PutU32(m, 56, 1000); },
       ValidationError::kIllegalMemoryRange, 2},
      {"truncated before the arrays", [&] { return Truncated(send(), 56); }, nothing,
       ValidationError::kIllegalPointer, 2},
      {"truncated inside the header", [&] { return Truncated(send(), 16); }, nothing,
       ValidationError::kInvalidMessageHeader, 0},
      {"unknown flag", send, [](Message& m) { PutU32(m, 16, 8); },
       ValidationError::kInvalidMessageHeader, 0},
      {"call without a request id", send, [](Message& m) { PutU32(m, 16, 1); },
       ValidationError::kInvalidMessageHeader, 0},
      {"unknown method", send, [](Message& m) { PutU32(m, 12, 0x12345678); },
       ValidationError::kUnknownMethod, 0},
      {"handle index past the handles",
       [] {
         MessageBuilder builder(3, 0, 24);
         builder.payload().SetHandle(8, MessagePipe().handle0.TakePlatformHandle());
         // Gets index 1, since the handle before it took 0. The case replaces that with 5 in a
         // message of two handles.
         builder.payload().SetInterfaceEndpoint(16, MessagePipe().handle0, 0);
         return std::move(builder).Finish();
       },
       [](Message& m) { PutU32(m, 40, 5); }, ValidationError::kIllegalHandle, 2},
      {"handle used twice",
       [] {
         MessageBuilder builder(3, 0, 24);
         builder.payload().SetHandle(8, MessagePipe().handle0.TakePlatformHandle());
         // Its index 1 is replaced with 0, which field 1 already uses. The verdict names the
         // second use, field 2.
         builder.payload().SetInterfaceEndpoint(16, MessagePipe().handle0, 0);
         return std::move(builder).Finish();
       },
       [](Message& m) { PutU32(m, 40, 0); }, ValidationError::kIllegalHandle, 2},
      {"missing handle",
       [] {
         MessageBuilder builder(3, 0, 24);
         // The builder accepts an invalid handle and writes kInvalidHandleIndex, so this message
         // needs no spoiling: the field is not nullable, and the validator reports it as null.
         builder.payload().SetHandle(8, PlatformHandle());
         builder.payload().SetInterfaceEndpoint(16, MessagePipe().handle0, 0);
         return std::move(builder).Finish();
       },
       nothing, ValidationError::kUnexpectedNull, 1},
      {"null list element", [] { return Regions(1); }, [](Message& m) { PutU64(m, 48, 0); },
       ValidationError::kUnexpectedNull, 1},
      {"nested record too small", [] { return Regions(1); }, [](Message& m) { PutU32(m, 80, 16); },
       ValidationError::kUnexpectedRecordHeader, 2},
      {"nesting at the limit", [] { return Chain(kMaxNestingDepth); }, nothing,
       ValidationError::kNone, 0},
      {"nesting too deep", [] { return Chain(kMaxNestingDepth + 1); }, nothing,
       ValidationError::kNestingTooDeep, 1},
  };
  for (const MalformedCase& test_case : kCases) {
    SCOPED_TRACE(test_case.name);
    Message message = test_case.build();
    test_case.spoil(message);
    ValidationResult result = ValidateRequest(kInfo, message);
    EXPECT_EQ(result.error, test_case.error) << ValidationErrorToString(result.error);
    EXPECT_EQ(result.field_position, test_case.field_position);
  }
}

TEST(MessageValidatorTest, AnswersAreCheckedAgainstTheAnswerRecord) {
  // ValidateResponse() checks against the method's response layout, which for this id is the same
  // record as the request's.
  MessageBuilder builder(0x2600163c, kMessageIsResponse, 32);
  builder.payload().SetText(16, "");
  Message answer = std::move(builder).Finish();
  // The arguments field was never written: null.
  ValidationResult result = ValidateResponse(kInfo, answer);
  // The record starts out as zeros and offset 0 is null, which the bytes field does not allow. The
  // boolean, never set either, simply passes as false.
  EXPECT_EQ(result.error, ValidationError::kUnexpectedNull);
  EXPECT_EQ(result.field_position, 3u);
  // An answer to a method without one.
  PutU32(answer, 12, kSendMessageId);
  // The id lies at byte 12 in both header versions, so the overwrite works on this longer header
  // too. SendMessage is known as a request but has no response layout.
  EXPECT_EQ(ValidateResponse(kInfo, answer).error, ValidationError::kUnknownMethod);
}

}  // namespace
}  // namespace ipc
