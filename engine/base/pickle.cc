/*
 * Builds and reads a size-prefixed byte container. Writes encode their value as little-endian
 * bytes and end in Append, which adds one padded item and then updates the size in the header.
 * Reads go through an iterator that checks an item's bounds first, fills the output next and moves
 * its index last, so a failed read changes nothing. A pickle either owns its bytes in storage_ or
 * looks at an external buffer until the first write copies it; data_ and size_ describe the
 * current bytes in both cases.
 */
#include "engine/base/pickle.h"

#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace base {

namespace {

// ReadLengthPrefixed takes the length as a signed number and refuses negative ones, so a larger
// length could be written but not read back.
constexpr size_t kMaxLength = static_cast<size_t>(std::numeric_limits<int32_t>::max());
constexpr size_t kMaxPayloadSize = std::numeric_limits<uint32_t>::max();

// The mask relies on kAlignment being a power of two: 5 becomes (5 + 3) & ~3 = 8, and 8 stays 8.
constexpr size_t AlignUp(size_t n) {
  return (n + Pickle::kAlignment - 1) & ~(Pickle::kAlignment - 1);
}

template <typename T>
T LoadLittleEndian(const char* bytes) {
  // Bytes pass through unsigned char because a plain char may be signed, and 0xFF would then
  // spread ones over the higher bits. Shifting instead of copying memory gives the same value on
  // any host byte order.
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<T>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

template <typename T>
void StoreLittleEndian(T value, char* bytes) {
  for (size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The little-endian bytes of `value`, ready to append.
template <typename T>
class LittleEndianBytes {
 public:
  explicit LittleEndianBytes(T value) { StoreLittleEndian(value, bytes_); }
  // The view points into this object. The temporaries passed to Append live until the end of the
  // full expression, so their bytes outlast the call.
  operator std::string_view() const { return {bytes_, sizeof(T)}; }  // NOLINT

 private:
  char bytes_[sizeof(T)];
};

}  // namespace

// PickleIterator -------------------------------------------------------------------------------

PickleIterator::PickleIterator(const Pickle& pickle)
    : payload_(pickle.payload()), end_index_(pickle.payload_size()) {}

// Comparing `length` with what remains after `offset` avoids the sum offset + length, which could
// wrap. The null check makes even a zero-length read fail on an invalid pickle.
bool PickleIterator::BytesAt(size_t offset, size_t length, const char** bytes) const {
  if (!payload_ || offset > end_index_ || length > end_index_ - offset)
    return false;
  *bytes = payload_ + offset;
  return true;
}

// Call only with a range that BytesAt accepted, or the subtraction wraps. In a 9-byte payload, a
// 5-byte body at offset 4 pads to 8 with 5 available, so the result is 9, not 12.
size_t PickleIterator::IndexAfter(size_t offset, size_t length) const {
  size_t available = end_index_ - offset;
  size_t padded = AlignUp(length);
  return padded > available ? end_index_ : offset + padded;
}

template <typename T>
bool PickleIterator::ReadLittleEndian(T* result) {
  const char* bytes = nullptr;
  if (!BytesAt(read_index_, sizeof(T), &bytes))
    return false;
  *result = LoadLittleEndian<T>(bytes);
  read_index_ = IndexAfter(read_index_, sizeof(T));
  return true;
}

bool PickleIterator::ReadLengthPrefixed(size_t unit_size, const char** data, size_t* length) {
  const char* length_bytes = nullptr;
  if (!BytesAt(read_index_, sizeof(int32_t), &length_bytes))
    return false;
  int32_t count = static_cast<int32_t>(LoadLittleEndian<uint32_t>(length_bytes));
  if (count < 0)
    return false;
  // The position after the length stays in a local until the body has been checked too;
  // read_index_ must not move when the body is cut short.
  size_t body = IndexAfter(read_index_, sizeof(int32_t));
  // Cannot overflow: the count is below 2^31 and the callers pass a unit size of 1 or 2, so the
  // product stays below 2^32.
  size_t byte_count = static_cast<size_t>(count) * unit_size;
  const char* bytes = nullptr;
  if (!BytesAt(body, byte_count, &bytes))
    return false;
  *data = bytes;
  *length = static_cast<size_t>(count);
  read_index_ = IndexAfter(body, byte_count);
  return true;
}

bool PickleIterator::ReadBool(bool* result) {
  uint32_t value = 0;
  if (!ReadLittleEndian(&value))
    return false;
  *result = value != 0;
  return true;
}

bool PickleIterator::ReadInt(int* result) {
  uint32_t value = 0;
  if (!ReadLittleEndian(&value))
    return false;
  *result = static_cast<int32_t>(value);
  return true;
}

bool PickleIterator::ReadUInt32(uint32_t* result) {
  return ReadLittleEndian(result);
}

bool PickleIterator::ReadInt64(int64_t* result) {
  uint64_t value = 0;
  if (!ReadLittleEndian(&value))
    return false;
  *result = static_cast<int64_t>(value);
  return true;
}

bool PickleIterator::ReadUInt64(uint64_t* result) {
  return ReadLittleEndian(result);
}

// The bits are reinterpreted, not converted, so negative zero survives the trip.
bool PickleIterator::ReadFloat(float* result) {
  uint32_t bits = 0;
  if (!ReadLittleEndian(&bits))
    return false;
  *result = std::bit_cast<float>(bits);
  return true;
}

bool PickleIterator::ReadDouble(double* result) {
  uint64_t bits = 0;
  if (!ReadLittleEndian(&bits))
    return false;
  *result = std::bit_cast<double>(bits);
  return true;
}

bool PickleIterator::ReadString(std::string* result) {
  std::string_view text;
  if (!ReadStringPiece(&text))
    return false;
  result->assign(text);
  return true;
}

bool PickleIterator::ReadStringPiece(std::string_view* result) {
  const char* data = nullptr;
  size_t length = 0;
  if (!ReadLengthPrefixed(1, &data, &length))
    return false;
  *result = std::string_view(data, length);
  return true;
}

bool PickleIterator::ReadString16(std::u16string* result) {
  const char* data = nullptr;
  size_t length = 0;
  if (!ReadLengthPrefixed(sizeof(char16_t), &data, &length))
    return false;
  // The length has already been checked against the payload, so a forged count cannot cause a huge
  // allocation here. Filling a local string keeps `*result` intact until the end.
  std::u16string text(length, u'\0');
  for (size_t i = 0; i < length; ++i)
    text[i] = static_cast<char16_t>(LoadLittleEndian<uint16_t>(data + 2 * i));
  *result = std::move(text);
  return true;
}

bool PickleIterator::ReadData(const char** data, size_t* length) {
  return ReadLengthPrefixed(1, data, length);
}

// Padding is skipped along with the bytes: reading 3 moves the index by up to 4. A length of 0
// succeeds on a valid pickle, even at the end, and moves nothing.
bool PickleIterator::ReadBytes(const char** data, int length) {
  if (length < 0)
    return false;
  const char* bytes = nullptr;
  if (!BytesAt(read_index_, static_cast<size_t>(length), &bytes))
    return false;
  *data = bytes;
  read_index_ = IndexAfter(read_index_, static_cast<size_t>(length));
  return true;
}

bool PickleIterator::SkipBytes(int num_bytes) {
  const char* ignored = nullptr;
  return ReadBytes(&ignored, num_bytes);
}

// Pickle --------------------------------------------------------------------------------------

Pickle::Pickle() : storage_(kHeaderSize, '\0'), owned_(true) {
  SetPointers();
}

// The early returns leave the members at their defaults, with data_ null, which is what is_valid()
// tests.
Pickle::Pickle(const char* data, size_t data_len) {
  if (!data || data_len < kHeaderSize)
    return;
  size_t payload_size = LoadLittleEndian<uint32_t>(data);
  // data_len is at least kHeaderSize here, so the subtraction cannot wrap. An 8-byte buffer may
  // claim a payload of 4 but not 5.
  if (payload_size > data_len - kHeaderSize)
    return;
  data_ = data;
  size_ = kHeaderSize + payload_size;
}

Pickle::Pickle(const Pickle& other) {
  *this = other;
}

Pickle& Pickle::operator=(const Pickle& other) {
  // Without this check, storage_ would be assigned from a range inside itself, which std::vector
  // does not allow.
  if (this == &other)
    return *this;
  if (!other.is_valid()) {
    storage_.clear();
    owned_ = false;
    data_ = nullptr;
    size_ = 0;
    return *this;
  }
  storage_.assign(other.data_, other.data_ + other.size_);
  owned_ = true;
  SetPointers();
  return *this;
}

Pickle::Pickle(Pickle&& other) noexcept {
  *this = std::move(other);
}

Pickle& Pickle::operator=(Pickle&& other) noexcept {
  if (this == &other)
    return *this;
  storage_ = std::move(other.storage_);
  owned_ = other.owned_;
  data_ = other.data_;
  size_ = other.size_;
  // Owned bytes now live in this object's vector, so data_ must be taken from it. For an external
  // buffer the copied pointer is already right.
  if (owned_)
    SetPointers();
  // Leave the source an empty, writable pickle.
  other.storage_.assign(kHeaderSize, '\0');
  other.owned_ = true;
  other.SetPointers();
  return *this;
}

Pickle::~Pickle() = default;

// Must follow every change to storage_, since growth can move the bytes and leave data_ dangling.
void Pickle::SetPointers() {
  data_ = storage_.data();
  size_ = storage_.size();
}

void Pickle::EnsureOwned() {
  if (owned_)
    return;
  storage_.assign(data_, data_ + size_);
  owned_ = true;
  SetPointers();
}

bool Pickle::Append(std::initializer_list<std::string_view> pieces) {
  if (!is_valid())
    return false;
  size_t item_size = 0;
  for (std::string_view piece : pieces)
    item_size += piece.size();
  size_t payload = payload_size();
  // Bounding item_size first keeps the rounding from wrapping with a 64-bit size_t, and
  // subtracting from the limit avoids an overflowing sum. With a payload of 4294967288, 7 bytes
  // are left: a 4-byte item fits, a 5-byte one rounds to 8 and is refused.
  if (item_size > kMaxPayloadSize || AlignUp(item_size) > kMaxPayloadSize - payload)
    return false;
  EnsureOwned();
  for (std::string_view piece : pieces)
    storage_.insert(storage_.end(), piece.begin(), piece.end());
  // Adds the zero padding: pieces of 4 and 5 bytes make 9, so 3 zeros follow and the item takes
  // 12.
  storage_.resize(kHeaderSize + payload + AlignUp(item_size), '\0');
  StoreLittleEndian(static_cast<uint32_t>(storage_.size() - kHeaderSize), storage_.data());
  SetPointers();
  return true;
}

bool Pickle::WriteBool(bool value) {
  return WriteInt(value ? 1 : 0);
}

bool Pickle::WriteInt(int value) {
  return WriteUInt32(static_cast<uint32_t>(value));
}

bool Pickle::WriteUInt32(uint32_t value) {
  return Append({LittleEndianBytes<uint32_t>(value)});
}

bool Pickle::WriteInt64(int64_t value) {
  return WriteUInt64(static_cast<uint64_t>(value));
}

bool Pickle::WriteUInt64(uint64_t value) {
  return Append({LittleEndianBytes<uint64_t>(value)});
}

bool Pickle::WriteFloat(float value) {
  return WriteUInt32(std::bit_cast<uint32_t>(value));
}

bool Pickle::WriteDouble(double value) {
  return WriteUInt64(std::bit_cast<uint64_t>(value));
}

bool Pickle::WriteString(std::string_view value) {
  return WriteData(value.data(), value.size());
}

bool Pickle::WriteString16(std::u16string_view value) {
  if (value.size() > kMaxLength)
    return false;
  std::string units(value.size() * sizeof(char16_t), '\0');
  for (size_t i = 0; i < value.size(); ++i)
    StoreLittleEndian(static_cast<uint16_t>(value[i]), units.data() + 2 * i);
  // Length and units go in as one item, so padding follows the units only. The length counts
  // units, not bytes: u"A" stores 1, then two bytes and two zeros.
  return Append({LittleEndianBytes<uint32_t>(static_cast<uint32_t>(value.size())), units});
}

bool Pickle::WriteData(const char* data, size_t length) {
  // A null pointer is fine with length 0, as an empty string_view may hold one.
  if (length > kMaxLength || (length > 0 && !data))
    return false;
  return Append(
      {LittleEndianBytes<uint32_t>(static_cast<uint32_t>(length)), std::string_view(data, length)});
}

bool Pickle::WriteBytes(const void* data, size_t length) {
  if (length > 0 && !data)
    return false;
  return Append({std::string_view(static_cast<const char*>(data), length)});
}

}  // namespace base
