#include "engine/ipc/message_builder.h"

#include <cstring>
#include <utility>

#include "engine/ipc/endpoint_handle.h"

namespace ipc {
namespace {

// Written where an associated endpoint's id goes until a router assigns the real one, so that
// the message also validates when it travels between two in-process ends of a pair.
constexpr uint32_t kUnassignedInterfaceId = 1;

}  // namespace

void RecordWriter::SetBool(uint32_t field, bool value, int bit) {
  CHECK(bit >= 0 && bit < 8);
  uint8_t* byte = builder_->At(FieldAt(field, 1));
  uint8_t mask = static_cast<uint8_t>(1u << bit);
  *byte = value ? (*byte | mask) : (*byte & ~mask);
}

void RecordWriter::SetText(uint32_t field, std::string_view text) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t array = builder_->AppendArray(1, text.size(), text.data());
  builder_->SetPointer(at, array);
}

void RecordWriter::SetText16(uint32_t field, std::u16string_view text) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t record = builder_->AppendRecord(16);
  builder_->SetPointer(at, record);
  size_t array = builder_->AppendArray(sizeof(char16_t), text.size(), text.data());
  builder_->SetPointer(record + 8, array);
}

void RecordWriter::SetBytes(uint32_t field, std::span<const uint8_t> bytes) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t array = builder_->AppendArray(1, bytes.size(), bytes.data());
  builder_->SetPointer(at, array);
}

RecordWriter RecordWriter::SetRecord(uint32_t field, uint32_t size) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t record = builder_->AppendRecord(size);
  builder_->SetPointer(at, record);
  return RecordWriter(builder_, record, size);
}

ListWriter RecordWriter::SetList(uint32_t field, size_t count) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t array = builder_->AppendArray(sizeof(uint64_t), count, nullptr);
  builder_->SetPointer(at, array);
  return ListWriter(builder_, array, count);
}

void RecordWriter::SetHandle(uint32_t field, PlatformHandle handle) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  builder_->WriteAt(
      at, handle.is_valid() ? builder_->AddHandle(std::move(handle)) : kInvalidHandleIndex);
}

void RecordWriter::SetInterfaceEndpoint(uint32_t field, MessagePipeHandle pipe, uint32_t version) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  builder_->WriteAt(
      at, pipe.is_valid() ? builder_->AddHandle(pipe.TakePlatformHandle()) : kInvalidHandleIndex);
  builder_->WriteAt(at + 4, version);
}

void RecordWriter::SetAssociatedEndpoint(uint32_t field, EndpointHandle handle, uint32_t version) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  builder_->WriteAt(at + 4, version);
  if (!handle.is_valid())
    return;  // id 0: null
  builder_->WriteAt(at, kUnassignedInterfaceId);
  builder_->AddPendingAssociation(at, std::move(handle));
}

size_t RecordWriter::FieldAt(uint32_t field, size_t width) const {
  CHECK(builder_);
  CHECK(field >= kRecordHeaderSize && field + width <= size_)
      << "field " << field << " outside a record of " << size_ << " bytes ";
  return offset_ + field;
}

void ListWriter::SetText(size_t index, std::string_view text) {
  size_t at = ElementAt(index);
  builder_->SetPointer(at, builder_->AppendArray(1, text.size(), text.data()));
}

void ListWriter::SetText16(size_t index, std::u16string_view text) {
  size_t at = ElementAt(index);
  size_t record = builder_->AppendRecord(16);
  builder_->SetPointer(at, record);
  builder_->SetPointer(record + 8,
                       builder_->AppendArray(sizeof(char16_t), text.size(), text.data()));
}

void ListWriter::SetBytes(size_t index, std::span<const uint8_t> bytes) {
  size_t at = ElementAt(index);
  builder_->SetPointer(at, builder_->AppendArray(1, bytes.size(), bytes.data()));
}

RecordWriter ListWriter::SetRecord(size_t index, uint32_t size) {
  size_t at = ElementAt(index);
  size_t record = builder_->AppendRecord(size);
  builder_->SetPointer(at, record);
  return RecordWriter(builder_, record, size);
}

size_t ListWriter::ElementAt(size_t index) const {
  CHECK(builder_);
  CHECK_LT(index, count_);
  return offset_ + kArrayHeaderSize + index * sizeof(uint64_t);
}

MessageBuilder::MessageBuilder(uint32_t name, uint32_t flags, uint32_t payload_size) {
  CHECK(payload_size >= kRecordHeaderSize && payload_size % kAlignment == 0);
  bool with_request_id = flags & (kMessageExpectsResponse | kMessageIsResponse);
  uint32_t header_size = with_request_id ? kMessageHeaderSizeV1 : kMessageHeaderSizeV0;
  bytes_.reserve(header_size + payload_size + 64);
  Allocate(header_size);
  WriteAt<uint32_t>(0, header_size);
  WriteAt<uint32_t>(4, with_request_id ? 1 : 0);
  WriteAt<uint32_t>(8, kPrimaryInterfaceId);
  WriteAt<uint32_t>(12, name);
  WriteAt<uint32_t>(16, flags);
  payload_offset_ = AppendRecord(payload_size);
  payload_size_ = payload_size;
}

Message MessageBuilder::Finish() && {
  Message message(std::move(bytes_), std::move(handles_));
  for (auto& association : associations_)
    message.pending_associations().push_back(std::move(association));
  return message;
}

size_t MessageBuilder::Allocate(size_t size) {
  size_t offset = bytes_.size();
  CHECK_LE(size, kMaxMessageBytes - offset) << "message too large ";
  bytes_.resize(offset + AlignUp(size), 0);
  return offset;
}

size_t MessageBuilder::AppendRecord(uint32_t size) {
  CHECK(size >= kRecordHeaderSize && size % kAlignment == 0);
  size_t offset = Allocate(size);
  WriteAt<uint32_t>(offset, size);
  WriteAt<uint32_t>(offset + 4, 0);
  return offset;
}

size_t MessageBuilder::AppendArray(size_t element_size, size_t count, const void* data) {
  CHECK_LE(count, (kMaxMessageBytes - kArrayHeaderSize) / (element_size ? element_size : 1));
  size_t payload = element_size * count;
  if (!data || !payload) {
    size_t offset = Allocate(kArrayHeaderSize + payload);
    WriteAt<uint32_t>(offset, static_cast<uint32_t>(kArrayHeaderSize + payload));
    WriteAt<uint32_t>(offset + 4, static_cast<uint32_t>(count));
    return offset;
  }
  // Appended as copies, without zeroing the bytes first: values can be megabytes.
  size_t offset = bytes_.size();
  CHECK_LE(kArrayHeaderSize + payload, kMaxMessageBytes - offset) << "message too large ";
  const uint32_t header[2] = {static_cast<uint32_t>(kArrayHeaderSize + payload),
                              static_cast<uint32_t>(count)};
  size_t padded = AlignUp(kArrayHeaderSize + payload);
  bytes_.resize(offset + padded);
  std::memcpy(bytes_.data() + offset, header, sizeof(header));
  std::memcpy(bytes_.data() + offset + sizeof(header), data, payload);
  std::memset(bytes_.data() + offset + kArrayHeaderSize + payload, 0,
              padded - kArrayHeaderSize - payload);
  return offset;
}

void MessageBuilder::SetPointer(size_t field_offset, size_t target_offset) {
  CHECK_GT(target_offset, field_offset);
  WriteAt<uint64_t>(field_offset, target_offset - field_offset);
}

uint32_t MessageBuilder::AddHandle(PlatformHandle handle) {
  CHECK_LT(handles_.size(), kMaxHandlesPerMessage) << "too many handles for one message ";
  handles_.push_back(std::move(handle));
  return static_cast<uint32_t>(handles_.size() - 1);
}

void MessageBuilder::AddPendingAssociation(size_t field_offset, EndpointHandle handle) {
  associations_.emplace_back(field_offset, std::move(handle));
}

}  // namespace ipc
