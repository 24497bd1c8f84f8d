/*
 * Encodes a message front to back: the builder appends records and arrays, and the writers fill in
 * their fields. Writers keep offsets, not addresses, since appending can move the buffers; At
 * turns an offset into an address for each write. Offsets run through the whole message, across
 * the builder's own bytes, the adopted buffers and the bytes after each of them. Once the size
 * limit is passed, too_large_ stays set, appends add nothing, writers can carry on and Finish
 * returns just the header.
 */
#include "engine/ipc/message_builder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/ipc/endpoint_handle.h"

namespace ipc {
namespace {

// Written where an associated endpoint's id goes until a router assigns the real one, so that
// the message also validates when it travels between two in-process ends of a pair.
constexpr uint32_t kUnassignedInterfaceId = 1;

}  // namespace

// Up to eight flags share a byte, so the other bits are read and kept.
void RecordWriter::SetBool(uint32_t field, bool value, int bit) {
  CHECK(bit >= 0 && bit < 8);
  uint8_t* byte = builder_->At(FieldAt(field, 1));
  uint8_t mask = static_cast<uint8_t>(1u << bit);
  *byte = value ? (*byte | mask) : (*byte & ~mask);
}

void RecordWriter::SetText(uint32_t field, std::string_view text) {
  // Located before the append: the offset survives the buffer's growth, and the array lands after
  // the field, as SetPointer requires.
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t array = builder_->AppendArray(1, text.size(), text.data());
  builder_->SetPointer(at, array);
}

void RecordWriter::SetText16(uint32_t field, std::u16string_view text) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  // The text is wrapped in a record of its own: 8 bytes of header, then the pointer to the array
  // at 8.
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

void RecordWriter::AdoptBytes(uint32_t field, MessageSegment bytes) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t array = builder_->AppendAdoptedArray(std::move(bytes));
  builder_->SetPointer(at, array);
}

RecordWriter RecordWriter::SetRecord(uint32_t field, uint32_t size) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  size_t record = builder_->AppendRecord(size);
  builder_->SetPointer(at, record);
  // The child is known by its offset, so it can be filled after further appends too.
  return RecordWriter(builder_, record, size);
}

ListWriter RecordWriter::SetList(uint32_t field, size_t count) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  // No data is given, so the slots start at zero and elements never set stay null.
  size_t array = builder_->AppendArray(sizeof(uint64_t), count, nullptr);
  builder_->SetPointer(at, array);
  return ListWriter(builder_, array, count);
}

void RecordWriter::SetHandle(uint32_t field, PlatformHandle handle) {
  size_t at = FieldAt(field, sizeof(uint64_t));
  // The field holds the handle's index in the message's list, since a descriptor number means
  // nothing in another process.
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
  // The offset goes along so that the router's SendMessage can overwrite the placeholder with the
  // real id.
  builder_->AddPendingAssociation(at, std::move(handle));
}

size_t RecordWriter::FieldAt(uint32_t field, size_t width) const {
  CHECK(builder_);
  // In a record of 24 bytes an 8-byte field may start at 16; at 20 it would reach 28 and fail.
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

void ListWriter::AdoptBytes(size_t index, MessageSegment bytes) {
  size_t at = ElementAt(index);
  builder_->SetPointer(at, builder_->AppendAdoptedArray(std::move(bytes)));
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
  // Each element is an 8-byte slot: in a list at 64, element 2 lies at 64 + 8 + 16 = 88.
  return offset_ + kArrayHeaderSize + index * sizeof(uint64_t);
}

MessageBuilder::MessageBuilder(uint32_t name, uint32_t flags, uint32_t payload_size) {
  CHECK(payload_size >= kRecordHeaderSize && payload_size % kAlignment == 0);
  // A call that wants an answer and the answer itself both need the id that pairs them, hence the
  // longer header. The id and the trace nonce stay zero until set on the finished message.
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
  if (too_large_) {
    // The header alone: enough to say which message did not fit.
    bytes_.resize(std::min(bytes_.size(), payload_offset_));
    Message message(std::move(bytes_), std::vector<PlatformHandle>());
    message.MarkTooLarge();
    return message;
  }
  std::vector<MessageSegment> segments;
  // Each adopted buffer yields at most two segments: itself and the bytes written after it.
  segments.reserve(2 * adopted_.size());
  for (AdoptedPart& part : adopted_) {
    segments.push_back(std::move(part.adopted));
    if (!part.after.empty())
      segments.push_back(MessageSegment::Adopt(std::move(part.after)));
  }
  Message message(std::move(bytes_), std::move(segments), std::move(handles_));
  for (auto& association : associations_)
    message.pending_associations().push_back(std::move(association));
  return message;
}

size_t MessageBuilder::size() const {
  if (adopted_.empty())
    return bytes_.size();
  // The adopted lengths are already part of after_offset, so the last part alone gives the end of
  // the message.
  const AdoptedPart& last = adopted_.back();
  return last.after_offset + last.after.size();
}

uint8_t* MessageBuilder::At(size_t offset, size_t width) {
  // The width is compared with what remains, so a huge offset cannot wrap a sum. The address
  // returned holds only until the next append.
  if (offset <= bytes_.size() && width <= bytes_.size() - offset)
    return bytes_.data() + offset;
  // Fields are mostly written just after their record was appended: search from the end.
  for (auto part = adopted_.rbegin(); part != adopted_.rend(); ++part) {
    if (offset < part->after_offset)
      continue;
    size_t inside = offset - part->after_offset;
    if (too_large_ && (inside > part->after.size() || width > part->after.size() - inside))
      break;
    CHECK(inside <= part->after.size() && width <= part->after.size() - inside)
        << "write past the end of the message ";
    return part->after.data() + inside;
  }
  if (too_large_) {
    // A part that did not fit: its fields are written nowhere that is sent.
    if (scratch_.size() < width)
      scratch_.resize(width);
    return scratch_.data();
  }
  CHECK(false) << "write into an adopted buffer at " << offset << " ";
  return nullptr;
}

// Refusal is permanent: after one part fails even a small one is refused, so no later part follows
// a gap. A message of exactly the limit passes, and testing the new part alone first keeps the
// subtraction from wrapping.
bool MessageBuilder::Fits(size_t more) {
  if (!too_large_ && more <= kMaxMessageBytes && size() <= kMaxMessageBytes - more)
    return true;
  if (!too_large_)
    LOG(ERROR) << "a message of more than " << kMaxMessageBytes << " bytes cannot be sent";
  too_large_ = true;
  return false;
}

// Rounds up to 8, so 13 takes 16 bytes, and zeroes them. On refusal it returns the current end,
// and At sends writes there to the scratch buffer.
size_t MessageBuilder::Allocate(size_t size) {
  size_t offset = this->size();
  if (!Fits(AlignUp(size)))
    return offset;
  MessageBytes& tail = Tail();
  tail.resize(tail.size() + AlignUp(size), 0);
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
  // Dividing the limit rules out an overflow in the multiplication below; asking Fits for one byte
  // over the limit records the failure.
  if (count > (kMaxMessageBytes - kArrayHeaderSize) / (element_size ? element_size : 1)) {
    Fits(kMaxMessageBytes + 1);
    return size();
  }
  size_t payload = element_size * count;
  if (!data || !payload) {
    size_t offset = Allocate(kArrayHeaderSize + payload);
    // The size in the header leaves out the padding: five one-byte elements give 13, with a count
    // of 5, in 16 bytes.
    WriteAt<uint32_t>(offset, static_cast<uint32_t>(kArrayHeaderSize + payload));
    WriteAt<uint32_t>(offset + 4, static_cast<uint32_t>(count));
    return offset;
  }
  // Appended as copies, without zeroing the bytes first: values can be megabytes.
  size_t offset = size();
  if (!Fits(AlignUp(kArrayHeaderSize + payload)))
    return offset;
  const uint32_t header[2] = {static_cast<uint32_t>(kArrayHeaderSize + payload),
                              static_cast<uint32_t>(count)};
  size_t padded = AlignUp(kArrayHeaderSize + payload);
  MessageBytes& tail = Tail();
  size_t at = tail.size();
  tail.resize(at + padded);
  std::memcpy(tail.data() + at, header, sizeof(header));
  std::memcpy(tail.data() + at + sizeof(header), data, payload);
  // The resize above did not zero the new bytes, so the padding is cleared before it can leave the
  // process.
  std::memset(tail.data() + at + kArrayHeaderSize + payload, 0,
              padded - kArrayHeaderSize - payload);
  return offset;
}

size_t MessageBuilder::AppendAdoptedArray(MessageSegment bytes) {
  // Small buffers, and those beyond the segment limit, are copied; the encoding is the same either
  // way.
  if (bytes.size() < kMinAdoptedBytes || adopted_.size() >= kMaxAdoptedSegments)
    return AppendArray(1, bytes.size(), bytes.data());
  size_t payload = bytes.size();
  // The whole array is tested before its header is written, so no header is left without its
  // buffer.
  if (!Fits(AlignUp(kArrayHeaderSize + payload)))
    return size();
  // The array's header stays in the builder's bytes; the buffer follows it as it is, and its
  // padding starts the bytes written after it.
  size_t header_at = Allocate(kArrayHeaderSize);
  WriteAt<uint32_t>(header_at, static_cast<uint32_t>(kArrayHeaderSize + payload));
  WriteAt<uint32_t>(header_at + 4, static_cast<uint32_t>(payload));
  AdoptedPart part;
  part.adopted = std::move(bytes);
  // With the header at 64 and a payload of 5003, the tail starts at 5075 and opens with 5 bytes of
  // padding, so the next part begins at 5080.
  part.after_offset = header_at + kArrayHeaderSize + payload;
  part.after.resize(AlignUp(payload) - payload, 0);
  adopted_.push_back(std::move(part));
  return header_at;
}

void MessageBuilder::SetPointer(size_t field_offset, size_t target_offset) {
  // Refused appends return the end of the message, not a real target, which could fail the check
  // below.
  if (too_large_)
    return;
  CHECK_GT(target_offset, field_offset);
  // Pointers are relative to their own field: from 40 to 64 is stored as 24. Targets lie after the
  // field, so 0 is free to mean null.
  WriteAt<uint64_t>(field_offset, target_offset - field_offset);
}

uint32_t MessageBuilder::AddHandle(PlatformHandle handle) {
  // A 65th handle ends the process, unlike excess bytes, which only mark the message as too large.
  CHECK_LT(handles_.size(), kMaxHandlesPerMessage) << "too many handles for one message ";
  handles_.push_back(std::move(handle));
  return static_cast<uint32_t>(handles_.size() - 1);
}

void MessageBuilder::AddPendingAssociation(size_t field_offset, EndpointHandle handle) {
  associations_.emplace_back(field_offset, std::move(handle));
}

}  // namespace ipc
