// MessageBuilder: writes a message in the IPC encoding, for proxies (calls) and responders
// (answers).
//
//   ipc::MessageBuilder builder(kSendMessageId, 0, /*payload_size=*/32);
//   ipc::RecordWriter params = builder.payload();
//   params.SetBool(8, internal);
//   params.SetText(16, channel);
//   params.SetBytes(24, arguments);
//   ipc::Message message = std::move(builder).Finish();
//
// Records start with an 8-byte header (u32 byte size, u32 version 0) and are padded to 8. An
// offset field holds the distance from the field itself to what it points to (0 is null). An
// array starts with u32 byte size (header included) and u32 element count. A text is an array
// of UTF-8 bytes; a 16-bit text points to a record whose one field (at 8) points to an array of
// 16-bit code units; a list is an array of offsets, one per element. A handle is a u32 index into
// the message's handles (0xffffffff: none) and 4 bytes of padding; an interface endpoint is a
// handle index and a u32 version; an associated endpoint is a u32 interface id and a version.
//
// A byte array can also adopt an owned buffer (AdoptBytes()): its header goes into the message
// and the buffer itself travels as a segment of it (message_segment.h), sent without being
// copied. The bytes on the wire are the same as SetBytes() writes. Small buffers, and buffers
// beyond the most segments a message may hold, are copied instead: for them a copy is cheaper.
//
// A message that would grow past kMaxMessageBytes (a page's value, a response body, a URL) is no
// invariant broken: the builder stops keeping bytes at the first part that does not fit, takes
// every later write into scratch space, and Finish() answers a message marked too large
// (Message::too_large()), which ends its link instead of being sent.
//
// Write the fields of a record in record order, and each nested object completely before the
// next field: objects are appended as they are written, and the validator on the other side
// requires them to lie in the order it visits them.
//
// Threading: thread-compatible.
#ifndef ENGINE_IPC_MESSAGE_BUILDER_H_
#define ENGINE_IPC_MESSAGE_BUILDER_H_

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "engine/base/logging.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_segment.h"

namespace ipc {

class EndpointHandle;
class ListWriter;
class MessageBuilder;

inline constexpr uint32_t kInvalidHandleIndex = 0xffffffff;
inline constexpr uint32_t kRecordHeaderSize = 8;
inline constexpr uint32_t kArrayHeaderSize = 8;
// Buffers smaller than this are copied rather than adopted.
inline constexpr size_t kMinAdoptedBytes = 16 * 1024;
// The most buffers one message adopts (each adds up to two segments: it and what follows it).
inline constexpr size_t kMaxAdoptedSegments = 8;

// Writes the fields of one record. Cheap to copy; valid while its builder lives.
class RecordWriter {
 public:
  RecordWriter() = default;

  size_t offset() const { return offset_; }
  uint32_t size() const { return size_; }

  // Sets or clears one bit of the byte at `field`, leaving its other bits as they are.
  void SetBool(uint32_t field, bool value, int bit = 0);
  template <typename T>
  void SetPod(uint32_t field, T value);
  void SetInt32(uint32_t field, int32_t value) { SetPod(field, value); }
  void SetUint32(uint32_t field, uint32_t value) { SetPod(field, value); }
  void SetInt64(uint32_t field, int64_t value) { SetPod(field, value); }
  void SetUint64(uint32_t field, uint64_t value) { SetPod(field, value); }
  void SetFloat(uint32_t field, float value) { SetPod(field, value); }
  void SetDouble(uint32_t field, double value) { SetPod(field, value); }

  void SetText(uint32_t field, std::string_view text);
  void SetText16(uint32_t field, std::u16string_view text);
  void SetBytes(uint32_t field, std::span<const uint8_t> bytes);
  // As SetBytes(), taking the buffer over instead of copying it (see above).
  void AdoptBytes(uint32_t field, MessageSegment bytes);
  // Appends a record of `size` bytes (a multiple of 8, at least 8) and points `field` at it.
  RecordWriter SetRecord(uint32_t field, uint32_t size);
  // Appends a list of `count` null offsets and points `field` at it; fill every element.
  ListWriter SetList(uint32_t field, size_t count);

  // Moves the handle into the message; an invalid handle writes kInvalidHandleIndex.
  void SetHandle(uint32_t field, PlatformHandle handle);
  void SetInterfaceEndpoint(uint32_t field, MessagePipeHandle pipe, uint32_t version);
  // The router that sends the message attaches the end to its pipe and writes its id.
  void SetAssociatedEndpoint(uint32_t field, EndpointHandle handle, uint32_t version);

 private:
  friend class ListWriter;
  friend class MessageBuilder;
  RecordWriter(MessageBuilder* builder, size_t offset, uint32_t size)
      : builder_(builder), offset_(offset), size_(size) {}
  // The absolute offset of a field of `width` bytes; CHECKs that it lies in the record.
  size_t FieldAt(uint32_t field, size_t width) const;

  MessageBuilder* builder_ = nullptr;
  size_t offset_ = 0;
  uint32_t size_ = 0;
};

// Fills the elements of a list. Valid while its builder lives.
class ListWriter {
 public:
  ListWriter() = default;
  size_t count() const { return count_; }
  void SetText(size_t index, std::string_view text);
  void SetText16(size_t index, std::u16string_view text);
  void SetBytes(size_t index, std::span<const uint8_t> bytes);
  void AdoptBytes(size_t index, MessageSegment bytes);
  RecordWriter SetRecord(size_t index, uint32_t size);

 private:
  friend class RecordWriter;
  ListWriter(MessageBuilder* builder, size_t offset, size_t count)
      : builder_(builder), offset_(offset), count_(count) {}
  size_t ElementAt(size_t index) const;

  MessageBuilder* builder_ = nullptr;
  size_t offset_ = 0;
  size_t count_ = 0;
};

class MessageBuilder {
 public:
  // Writes the header (version 1, with room for a request id, when `flags` ask for or give an
  // answer) and reserves the parameter record of `payload_size` bytes with its header.
  MessageBuilder(uint32_t name, uint32_t flags, uint32_t payload_size);
  MessageBuilder(MessageBuilder&&) noexcept = default;
  MessageBuilder& operator=(MessageBuilder&&) noexcept = default;

  RecordWriter payload() { return RecordWriter(this, payload_offset_, payload_size_); }
  Message Finish() &&;

  // Low-level pieces, for encodings of the engine's own records.
  // Appends `size` zero bytes, padded to 8; returns where they start.
  size_t Allocate(size_t size);
  // Appends a record (header written) and returns its offset.
  size_t AppendRecord(uint32_t size);
  // Appends an array of `count` elements of `element_size` bytes, copied from `data` (or zero).
  size_t AppendArray(size_t element_size, size_t count, const void* data);
  // Appends a byte array holding `bytes`, adopted as a segment (or copied when small).
  size_t AppendAdoptedArray(MessageSegment bytes);
  // Points the offset field at `field_offset` to `target_offset`.
  void SetPointer(size_t field_offset, size_t target_offset);
  template <typename T>
  void WriteAt(size_t offset, T value) {
    std::memcpy(At(offset, sizeof(T)), &value, sizeof(T));
  }
  // The `width` bytes at `offset`, which must lie in bytes the builder wrote itself (not in an
  // adopted buffer).
  uint8_t* At(size_t offset, size_t width = 1);
  // The bytes written so far, adopted buffers included.
  size_t size() const;
  // Whether a part did not fit in one message (see above).
  bool too_large() const { return too_large_; }
  uint32_t AddHandle(PlatformHandle handle);
  void AddPendingAssociation(size_t field_offset, EndpointHandle handle);

 private:
  // An adopted buffer and what the builder writes after it, up to the next one.
  struct AdoptedPart {
    MessageSegment adopted;
    // Where `after` starts in the message.
    size_t after_offset = 0;
    MessageBytes after;
  };

  // Where appended bytes go: after the last adopted buffer, or the head without one.
  MessageBytes& Tail() { return adopted_.empty() ? bytes_ : adopted_.back().after; }
  // Whether `size` more bytes fit after what is written; marks the message too large when not.
  bool Fits(size_t more);

  // The head: everything before the first adopted buffer.
  MessageBytes bytes_;
  std::vector<AdoptedPart> adopted_;
  std::vector<PlatformHandle> handles_;
  std::vector<Message::PendingAssociation> associations_;
  size_t payload_offset_ = 0;
  uint32_t payload_size_ = 0;
  bool too_large_ = false;
  // Where writes go once the message is too large: what they write is never sent.
  std::vector<uint8_t> scratch_;
};

template <typename T>
void RecordWriter::SetPod(uint32_t field, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  builder_->WriteAt(FieldAt(field, sizeof(T)), value);
}

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_BUILDER_H_
