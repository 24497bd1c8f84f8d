/*
 * Pins down the exact bytes that Pickle writes and how PickleIterator reacts to good and damaged
 * input. Some tests compare whole buffers with hand-written literals, so a change of format fails
 * even if writing and reading still agree. Others write items and read them back in the same
 * order, or build broken buffers and check that reads fail without moving. The last ones cover
 * refused lengths and who owns the bytes after a copy or a move.
 */
#include "engine/base/pickle.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

using namespace std::string_literals;

// Includes the header, so comparisons also cover the stored payload size.
std::string BytesOf(const Pickle& pickle) {
  return std::string(pickle.data(), pickle.size());
}

TEST(PickleTest, StringIsLengthThenBytesThenZeroPadding) {
  Pickle pickle;
  ASSERT_TRUE(pickle.WriteString("abcde"));
  // The s suffix keeps the zero bytes, at which a plain C string would end. The literal is split
  // before "abcde" because a hex escape takes in all hex digits that follow, and a, b, c, d and e
  // are such digits.
  EXPECT_EQ(BytesOf(pickle),
            "\x0c\x00\x00\x00"  // payload size 12
            "\x05\x00\x00\x00"  // length 5
            "abcde\x00\x00\x00"s);

  // An empty string still takes an item: its length field of 0 makes a payload of 4 bytes.
  Pickle empty;
  ASSERT_TRUE(empty.WriteString(""));
  EXPECT_EQ(BytesOf(empty), "\x04\x00\x00\x00\x00\x00\x00\x00"s);
}

// The application archive's header: a size frame holding N, then the index frame of N bytes.
TEST(PickleTest, ArchiveHeaderFramesReadBackAsTheArchiveReadsThem) {
  const std::string index = R"({"files":{"a":{}}})";  // 18 bytes: two bytes of padding.
  Pickle index_frame;
  ASSERT_TRUE(index_frame.WriteString(index));
  Pickle size_frame;
  // The stored number is the full size of the index frame, header included: 4 + 4 + 18 + 2 = 28.
  ASSERT_TRUE(size_frame.WriteUInt32(static_cast<uint32_t>(index_frame.size())));
  std::string header = BytesOf(size_frame) + BytesOf(index_frame);
  EXPECT_EQ(header,
            "\x04\x00\x00\x00"  // size frame: payload size 4
            "\x1c\x00\x00\x00"  // N = 28
            "\x18\x00\x00\x00"  // index frame: payload size N - 4 = 24
            "\x12\x00\x00\x00"  // L = 18
            R"({"files":{"a":{}}})"
            "\x00\x00"s);

  // The size frame has a fixed length of 8, a header and one uint32, so it can be read before
  // anything is known about the index.
  Pickle size_pickle(header.data(), 8);
  PickleIterator size_reader(size_pickle);
  uint32_t n = 0;
  ASSERT_TRUE(size_reader.ReadUInt32(&n));
  EXPECT_EQ(n, 28u);
  Pickle index_pickle(header.data() + 8, n);
  ASSERT_TRUE(index_pickle.is_valid());
  std::string text;
  ASSERT_TRUE(PickleIterator(index_pickle).ReadString(&text));
  EXPECT_EQ(text, index);
}

TEST(PickleTest, EveryItemTypeRoundTrips) {
  const std::string kData = "bin\0ary"s;
  const char kBytes[] = {'r', 'a', 'w'};
  Pickle pickle;
  ASSERT_TRUE(pickle.WriteBool(true));
  ASSERT_TRUE(pickle.WriteBool(false));
  ASSERT_TRUE(pickle.WriteInt(-5));
  ASSERT_TRUE(pickle.WriteUInt32(0xFFFFFFFEu));
  ASSERT_TRUE(pickle.WriteInt64(std::numeric_limits<int64_t>::min()));
  ASSERT_TRUE(pickle.WriteUInt64(0x0102030405060708u));
  ASSERT_TRUE(pickle.WriteFloat(-1.5f));
  ASSERT_TRUE(pickle.WriteDouble(-0.0));
  ASSERT_TRUE(pickle.WriteString("text"));
  ASSERT_TRUE(pickle.WriteString16(u"h\u00e9\U0001F600"));
  ASSERT_TRUE(pickle.WriteData(kData.data(), kData.size()));
  ASSERT_TRUE(pickle.WriteBytes(kBytes, sizeof(kBytes)));
  // Follows a 3-byte raw item, so reading 99 back proves that the reader skips the same padding
  // byte that the writer added.
  ASSERT_TRUE(pickle.WriteInt(99));
  EXPECT_EQ(pickle.payload_size() % Pickle::kAlignment, 0u);

  PickleIterator it(pickle);
  // The start values differ from the expected ones, so a read that reports success without storing
  // anything is caught.
  bool b1 = false, b2 = true;
  int i = 0, last = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  float f = 0;
  double d = 1;
  std::string s;
  std::u16string s16;
  const char* data = nullptr;
  size_t data_length = 0;
  const char* bytes = nullptr;
  // The format holds no type tags: the reads must repeat the order and types of the writes, and &&
  // stops at the first failure.
  ASSERT_TRUE(it.ReadBool(&b1) && it.ReadBool(&b2) && it.ReadInt(&i) && it.ReadUInt32(&u32) &&
              it.ReadInt64(&i64) && it.ReadUInt64(&u64) && it.ReadFloat(&f) && it.ReadDouble(&d) &&
              it.ReadString(&s) && it.ReadString16(&s16) && it.ReadData(&data, &data_length) &&
              it.ReadBytes(&bytes, sizeof(kBytes)) && it.ReadInt(&last));
  EXPECT_TRUE(b1);
  EXPECT_FALSE(b2);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(u32, 0xFFFFFFFEu);
  EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(u64, 0x0102030405060708u);
  EXPECT_EQ(f, -1.5f);
  // -0.0 compares equal to 0.0, so only signbit shows that the sign was kept.
  EXPECT_TRUE(d == 0.0 && std::signbit(d));
  EXPECT_EQ(s, "text");
  EXPECT_EQ(s16, u"h\u00e9\U0001F600");
  EXPECT_EQ(std::string_view(data, data_length), kData);
  EXPECT_EQ(std::string_view(bytes, sizeof(kBytes)), "raw");
  EXPECT_EQ(last, 99);
  EXPECT_TRUE(it.ReachedEnd());
  EXPECT_FALSE(it.ReadInt(&last));
}

TEST(PickleTest, IntegersAreLittleEndian) {
  Pickle pickle;
  ASSERT_TRUE(pickle.WriteUInt32(0x11223344u));
  ASSERT_TRUE(pickle.WriteInt64(-2));
  ASSERT_TRUE(pickle.WriteString16(u"A"));
  // The payload is 4 + 8 + 4 + 4 = 20 bytes, 0x14 in the header; the last 4 are the two bytes of
  // the unit and two of padding.
  EXPECT_EQ(BytesOf(pickle),
            "\x14\x00\x00\x00"
            "\x44\x33\x22\x11"
            "\xfe\xff\xff\xff\xff\xff\xff\xff"
            "\x01\x00\x00\x00"
            "A\x00\x00\x00"s);
}

TEST(PickleTest, ExternalBufferIsValidatedAgainstItsSize) {
  Pickle source;
  ASSERT_TRUE(source.WriteString("hello"));
  ASSERT_TRUE(source.WriteInt(7));
  const std::string bytes = BytesOf(source);

  // Every truncation claims more payload than it holds, so none is readable.
  for (size_t length = 0; length < bytes.size(); ++length) {
    // The full buffer has 20 bytes. Lengths 0 to 3 fail for lack of a header, 4 to 19 because the
    // header claims 16 bytes of payload.
    Pickle truncated(bytes.data(), length);
    EXPECT_FALSE(truncated.is_valid()) << length;
    EXPECT_EQ(truncated.size(), 0u);
    int value = 0;
    EXPECT_FALSE(PickleIterator(truncated).ReadInt(&value));
  }
  // Bytes after the payload are not part of the pickle.
  std::string longer = bytes + "trailing";
  Pickle exact(longer.data(), longer.size());
  ASSERT_TRUE(exact.is_valid());
  EXPECT_EQ(exact.size(), bytes.size());
  EXPECT_EQ(exact.data(), longer.data());  // Read in place, not copied.

  // A size field far beyond the buffer.
  const std::string oversized = "\xff\xff\xff\xff\x01\x00\x00\x00"s;
  EXPECT_FALSE(Pickle(oversized.data(), oversized.size()).is_valid());
  EXPECT_FALSE(Pickle(nullptr, 16).is_valid());

  // An invalid pickle refuses the write instead of starting afresh as an empty one.
  Pickle invalid(oversized.data(), oversized.size());
  EXPECT_FALSE(invalid.WriteInt(1));
}

TEST(PickleTest, WritingToAnExternalPickleCopiesFirst) {
  const std::string bytes = "\x04\x00\x00\x00\x07\x00\x00\x00"s;
  Pickle pickle(bytes.data(), bytes.size());
  ASSERT_TRUE(pickle.WriteInt(8));
  EXPECT_EQ(bytes, "\x04\x00\x00\x00\x07\x00\x00\x00"s);
  // The header must grow from 4 to 8 in the copy, while the check above shows the caller's buffer
  // unchanged.
  EXPECT_EQ(BytesOf(pickle), "\x08\x00\x00\x00\x07\x00\x00\x00\x08\x00\x00\x00"s);
}

// Hand-made payloads with bad lengths: each read fails and leaves the iterator where it was.
TEST(PickleTest, BadLengthsFailWithoutMovingTheIterator) {
  // The first three payloads have a whole length field followed by 4 bytes of body; the last ends
  // inside the length field itself.
  struct {
    const char* name;
    std::string payload;
  } cases[] = {
      {"negative length",
       "\xff\xff\xff\xff"
       "abcd"s},
      {"length past the end",
       "\x09\x00\x00\x00"
       "abcd"s},
      {"largest length",
       "\xff\xff\xff\x7f"
       "abcd"s},
      {"length field cut short", "\x01\x00"s},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The header states the true payload size, so the pickle is valid and the failure can only
    // come from the item's length. One size byte is enough for payloads below 256 bytes.
    std::string bytes =
        std::string(1, static_cast<char>(test.payload.size())) + "\0\0\0"s + test.payload;
    Pickle pickle(bytes.data(), bytes.size());
    ASSERT_TRUE(pickle.is_valid());
    PickleIterator it(pickle);
    std::string text = "untouched";
    std::string_view view;
    std::u16string text16;
    const char* data = nullptr;
    size_t length = 0;
    // All four reads share one iterator; each one meets the same bad length only because the
    // failures before it did not move the index.
    EXPECT_FALSE(it.ReadString(&text));
    EXPECT_FALSE(it.ReadStringPiece(&view));
    EXPECT_FALSE(it.ReadString16(&text16));
    EXPECT_FALSE(it.ReadData(&data, &length));
    EXPECT_EQ(text, "untouched");
    // Still the whole payload: not even the length field was consumed.
    EXPECT_EQ(it.RemainingBytes(), test.payload.size());
  }
}

TEST(PickleTest, RawByteReadsAreBoundsChecked) {
  Pickle pickle;
  ASSERT_TRUE(pickle.WriteInt(1));
  ASSERT_TRUE(pickle.WriteInt(2));
  PickleIterator it(pickle);
  const char* bytes = nullptr;
  EXPECT_FALSE(it.ReadBytes(&bytes, -1));
  EXPECT_FALSE(it.SkipBytes(-4));
  // One byte more than the 8-byte payload holds.
  EXPECT_FALSE(it.ReadBytes(&bytes, 9));
  EXPECT_FALSE(it.SkipBytes(std::numeric_limits<int>::max()));
  ASSERT_TRUE(it.SkipBytes(4));
  int value = 0;
  ASSERT_TRUE(it.ReadInt(&value));
  EXPECT_EQ(value, 2);
  // The iterator is at the end by now: reading no bytes still succeeds, reading one does not.
  EXPECT_TRUE(it.ReadBytes(&bytes, 0));
  EXPECT_FALSE(it.ReadBytes(&bytes, 1));
  PickleIterator skipper(pickle);
  ASSERT_TRUE(skipper.SkipBytes(5));  // Padded to 8: nothing is left.
  EXPECT_FALSE(skipper.ReadInt(&value));
  EXPECT_FALSE(PickleIterator().ReadInt(&value));
}

TEST(PickleTest, LastItemWithoutPaddingIsStillReadable) {
  // Payload size 9: a length of 5 and five bytes, the padding left off.
  const std::string bytes = "\x09\x00\x00\x00\x05\x00\x00\x00hello"s;
  Pickle pickle(bytes.data(), bytes.size());
  ASSERT_TRUE(pickle.is_valid());
  PickleIterator it(pickle);
  std::string text;
  ASSERT_TRUE(it.ReadString(&text));
  EXPECT_EQ(text, "hello");
  EXPECT_TRUE(it.ReachedEnd());
}

// The first length tried, 2^31, is one more than a signed 32-bit field can hold; the second call
// pairs a null pointer with a non-zero length. Neither may leave a partial item behind.
TEST(PickleTest, LengthsBeyondTheirFieldsAreRefused) {
  Pickle pickle;
  const char byte = 'x';
  // The length is checked before any byte is touched.
  EXPECT_FALSE(pickle.WriteData(&byte, size_t{1} << 31));
  EXPECT_FALSE(pickle.WriteData(nullptr, 1));
  EXPECT_EQ(pickle.payload_size(), 0u);
}

TEST(PickleTest, CopiesOwnTheirBytesAndMovesLeaveAnEmptyPickle) {
  std::string bytes = "\x04\x00\x00\x00\x2a\x00\x00\x00"s;
  Pickle external(bytes.data(), bytes.size());
  Pickle copy(external);
  // Changes the external buffer after the copy was made; the copy must still yield 42, the 0x2a
  // written above.
  bytes[4] = 0;
  int value = 0;
  ASSERT_TRUE(PickleIterator(copy).ReadInt(&value));
  EXPECT_EQ(value, 42);

  Pickle moved(std::move(copy));
  ASSERT_TRUE(PickleIterator(moved).ReadInt(&value));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(copy.payload_size(), 0u);  // NOLINT(bugprone-use-after-move)
  // The moved-from pickle owns a fresh header again, so it accepts writes.
  EXPECT_TRUE(copy.WriteInt(1));
}

}  // namespace
}  // namespace base
