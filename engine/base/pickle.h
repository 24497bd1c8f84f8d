// A simple binary container: a 4-byte header holding the payload size (unsigned 32-bit,
// little-endian), then the payload. Every item in the payload starts at a multiple of 4 bytes
// counted from the payload's start; each write is padded with zero bytes to the next multiple.
//
// Item encodings (all integers little-endian):
// - bool, int, uint32, float: 4 bytes (a bool is the int 0 or 1);
// - int64, uint64, double: 8 bytes;
// - string: a signed 32-bit byte length, then the bytes; string16: a signed 32-bit length in
//   UTF-16 code units, then the units; data: like a string, for arbitrary bytes;
// - bytes: the raw bytes alone (the reader must know the count).
//
// A pickle is written by one owner and read through `PickleIterator`s. A pickle made over an
// external buffer (for reading a frame out of a file) validates the header against the buffer,
// so a size field that claims more than is there yields an invalid pickle rather than reads past
// the end. Every read checks its bounds and fails cleanly on truncated or hostile input.
//
// Thread-safety: none; a pickle and its iterators belong to one thread at a time. Reading
// through several iterators at once is fine while nobody writes.
#ifndef ENGINE_BASE_PICKLE_H_
#define ENGINE_BASE_PICKLE_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Pickle;

// Reads the items of a pickle's payload in order. Each Read/Skip either succeeds and moves on or
// fails, leaving the iterator and the output untouched: at the end of the payload, when the item
// would run past the end, or when a length field is negative. Pointers and views handed out
// point into the pickle's bytes: the pickle must outlive them and must not be written meanwhile.
class PickleIterator {
 public:
  // An iterator over nothing: every read fails.
  PickleIterator() = default;
  explicit PickleIterator(const Pickle& pickle);

  // Accepts any non-zero int as true.
  [[nodiscard]] bool ReadBool(bool* result);
  [[nodiscard]] bool ReadInt(int* result);
  [[nodiscard]] bool ReadUInt32(uint32_t* result);
  [[nodiscard]] bool ReadInt64(int64_t* result);
  [[nodiscard]] bool ReadUInt64(uint64_t* result);
  [[nodiscard]] bool ReadFloat(float* result);
  [[nodiscard]] bool ReadDouble(double* result);
  [[nodiscard]] bool ReadString(std::string* result);
  // A view into the pickle instead of a copy.
  [[nodiscard]] bool ReadStringPiece(std::string_view* result);
  [[nodiscard]] bool ReadString16(std::u16string* result);
  // A length-prefixed block written by Pickle::WriteData.
  [[nodiscard]] bool ReadData(const char** data, size_t* length);
  // `length` raw bytes written by Pickle::WriteBytes.
  [[nodiscard]] bool ReadBytes(const char** data, int length);
  [[nodiscard]] bool SkipBytes(int num_bytes);

  bool ReachedEnd() const { return read_index_ == end_index_; }
  size_t RemainingBytes() const { return end_index_ - read_index_; }

 private:
  // Sets `*bytes` to the `length` bytes at payload offset `offset` when they are all inside the
  // payload.
  bool BytesAt(size_t offset, size_t length, const char** bytes) const;
  // Where the next item starts after `length` bytes at `offset`: the padding is skipped, but a
  // final item whose padding is missing still ends exactly at the end of the payload.
  size_t IndexAfter(size_t offset, size_t length) const;
  // Reads a fixed-size little-endian unsigned integer of sizeof(T) bytes.
  template <typename T>
  bool ReadLittleEndian(T* result);
  // Reads a signed 32-bit length followed by `length * unit_size` bytes.
  bool ReadLengthPrefixed(size_t unit_size, const char** data, size_t* length);

  const char* payload_ = nullptr;
  size_t read_index_ = 0;
  size_t end_index_ = 0;
};

class Pickle {
 public:
  static constexpr size_t kHeaderSize = 4;
  static constexpr size_t kAlignment = 4;

  // An empty, writable pickle: a header with payload size 0.
  Pickle();

  // Reads the pickle that starts at `data`. Nothing is copied: the buffer must stay valid and
  // unchanged while this pickle (and anything read from it) is used, or until the first write,
  // which copies it. Bytes beyond the payload size are not part of the pickle. When the buffer is
  // shorter than the header, or the header's payload size exceeds what follows it, the pickle is
  // invalid: size() is 0, every read fails and every write returns false.
  Pickle(const char* data, size_t data_len);

  // Copies always own their bytes.
  Pickle(const Pickle& other);
  Pickle& operator=(const Pickle& other);
  Pickle(Pickle&& other) noexcept;
  Pickle& operator=(Pickle&& other) noexcept;
  ~Pickle();

  bool is_valid() const { return data_ != nullptr; }
  // The header followed by the payload.
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  const char* payload() const { return is_valid() ? data_ + kHeaderSize : nullptr; }
  size_t payload_size() const { return is_valid() ? size_ - kHeaderSize : 0; }

  // Each write appends one item (see the file comment). A write returns false, and leaves the
  // pickle as it was, when the pickle is invalid, when a length does not fit in its signed
  // 32-bit field, or when the payload would outgrow its 32-bit size field.
  bool WriteBool(bool value);
  bool WriteInt(int value);
  bool WriteUInt32(uint32_t value);
  bool WriteInt64(int64_t value);
  bool WriteUInt64(uint64_t value);
  bool WriteFloat(float value);
  bool WriteDouble(double value);
  bool WriteString(std::string_view value);
  bool WriteString16(std::u16string_view value);
  bool WriteData(const char* data, size_t length);
  bool WriteBytes(const void* data, size_t length);

 private:
  // Makes the bytes owned (copying an external buffer) so that they can grow.
  void EnsureOwned();
  // Appends `pieces` as one padded item, or returns false when the payload would overflow.
  bool Append(std::initializer_list<std::string_view> pieces);
  void SetPointers();

  // Owned bytes (header then payload); empty while reading an external buffer.
  std::vector<char> storage_;
  // The header's first byte, in `storage_` or in the external buffer; null when invalid.
  const char* data_ = nullptr;
  size_t size_ = 0;
  bool owned_ = false;
};

}  // namespace base

#endif  // ENGINE_BASE_PICKLE_H_
