// RecordReader: reads the fields of a received record, for stubs (calls) and response
// forwarders (answers).
//
//   ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
//   bool internal = params.GetBool(8);
//   std::string channel;
//   if (!params.ReadText(16, &channel))
//     return false;  // reported as "deserialisation failed"
//
// Messages are validated before they reach a stub, but every read here is bounds-checked all
// the same: a field outside the record reads as 0 (as a field of a newer version that an older
// sender did not write would), and an offset that leads outside the message fails the read.
// Handles are taken out of the message; taking one twice fails.
//
// Threading: thread-compatible; valid while the message lives.
#ifndef ENGINE_IPC_RECORD_READER_H_
#define ENGINE_IPC_RECORD_READER_H_

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/ipc/message.h"
#include "engine/ipc/message_pipe.h"

namespace ipc {

class EndpointHandle;
class ListReader;

class RecordReader {
 public:
  RecordReader() = default;
  // The parameter (or answer) record; invalid when the header does not hold one.
  static RecordReader ForPayload(Message* message);

  bool is_valid() const { return message_ != nullptr; }
  uint32_t num_bytes() const { return size_; }

  bool GetBool(uint32_t field, int bit = 0) const;
  template <typename T>
  T Get(uint32_t field) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (Inside(field, sizeof(T)))
      std::memcpy(&value, message_->bytes() + offset_ + field, sizeof(T));
    return value;
  }
  int32_t GetInt32(uint32_t field) const { return Get<int32_t>(field); }
  uint32_t GetUint32(uint32_t field) const { return Get<uint32_t>(field); }
  int64_t GetInt64(uint32_t field) const { return Get<int64_t>(field); }
  uint64_t GetUint64(uint32_t field) const { return Get<uint64_t>(field); }
  float GetFloat(uint32_t field) const { return Get<float>(field); }
  double GetDouble(uint32_t field) const { return Get<double>(field); }

  bool IsNull(uint32_t field) const { return Get<uint64_t>(field) == 0; }
  bool ReadText(uint32_t field, std::string* text) const;
  bool ReadText16(uint32_t field, std::u16string* text) const;
  bool ReadBytes(uint32_t field, std::vector<uint8_t>* bytes) const;
  // The same bytes without a copy: a view into the message, valid while the message lives.
  bool ReadBytesView(uint32_t field, std::span<const uint8_t>* bytes) const;
  // Keeps the message's bytes, and so every view read from it, alive beyond the message.
  std::shared_ptr<const MessageBytes> ShareMessageBytes() const { return message_->ShareBytes(); }
  bool ReadRecord(uint32_t field, RecordReader* record) const;
  bool ReadList(uint32_t field, ListReader* list) const;

  // Invalid when the field holds no handle, or it was taken before.
  PlatformHandle TakeHandle(uint32_t field) const;
  bool TakeInterfaceEndpoint(uint32_t field, MessagePipeHandle* pipe, uint32_t* version) const;
  // The end of an associated interface named in the message, claimed from the router that
  // received it (or, for a message between two in-process ends, taken from the message).
  bool TakeAssociatedEndpoint(uint32_t field, EndpointHandle* handle, uint32_t* version) const;

 private:
  friend class ListReader;
  RecordReader(Message* message, size_t offset, uint32_t size)
      : message_(message), offset_(offset), size_(size) {}

  bool Inside(uint32_t field, size_t width) const {
    return message_ && field >= 8 && field + width <= size_;
  }

  Message* message_ = nullptr;
  size_t offset_ = 0;
  uint32_t size_ = 0;
};

class ListReader {
 public:
  ListReader() = default;
  size_t size() const { return count_; }
  bool ReadText(size_t index, std::string* text) const;
  bool ReadText16(size_t index, std::u16string* text) const;
  bool ReadBytes(size_t index, std::vector<uint8_t>* bytes) const;
  bool ReadRecord(size_t index, RecordReader* record) const;

 private:
  friend class RecordReader;
  ListReader(Message* message, size_t offset, size_t count)
      : message_(message), offset_(offset), count_(count) {}
  size_t ElementAt(size_t index) const { return offset_ + 8 + index * sizeof(uint64_t); }

  Message* message_ = nullptr;
  size_t offset_ = 0;
  size_t count_ = 0;
};

}  // namespace ipc

#endif  // ENGINE_IPC_RECORD_READER_H_
