/*
 * Stores a message as its own bytes plus optional segments and makes them read as one buffer.
 * storage() picks either the own bytes or the shared buffer that ShareBytes creates, and
 * JoinSegments folds the segments into it the first time an access needs them contiguous.
 * num_bytes() counts both parts, so joining does not change it. Segments and shared bytes never
 * coexist, because ShareBytes joins first.
 */
#include "engine/ipc/message.h"

#include <bit>
#include <cstring>
#include <utility>

#include "engine/base/logging.h"
#include "engine/ipc/endpoint_handle.h"

namespace ipc {

static_assert(std::endian::native == std::endian::little,
              "the encoding is little-endian and read in place");

// The handle sits behind a pointer because the header only declares EndpointHandle; the moves and
// the destructor are defined here, where the type is complete.
Message::PendingAssociation::PendingAssociation(size_t field_offset, EndpointHandle handle)
    : field_offset(field_offset), handle(std::make_unique<EndpointHandle>(std::move(handle))) {}
Message::PendingAssociation::PendingAssociation(PendingAssociation&&) noexcept = default;
Message::PendingAssociation& Message::PendingAssociation::operator=(PendingAssociation&&) noexcept =
    default;
Message::PendingAssociation::~PendingAssociation() = default;

Message::Message() = default;
Message::Message(MessageBytes bytes, std::vector<PlatformHandle> handles)
    : bytes_(std::move(bytes)), handles_(std::move(handles)) {}
Message::Message(MessageBytes head,
                 std::vector<MessageSegment> segments,
                 std::vector<PlatformHandle> handles)
    : bytes_(std::move(head)), handles_(std::move(handles)) {
  // Empty segments are left out, so segments_ is non-empty exactly when there are bytes to join.
  for (MessageSegment& segment : segments) {
    if (segment.empty())
      continue;
    segment_bytes_ += segment.size();
    segments_.push_back(std::move(segment));
  }
}
Message::Message(const std::vector<uint8_t>& bytes, std::vector<PlatformHandle> handles)
    : bytes_(bytes.size()), handles_(std::move(handles)) {
  if (!bytes.empty())
    std::memcpy(bytes_.data(), bytes.data(), bytes.size());
}
// By hand: a moved-from message must not keep counting the segments it gave away.
Message::Message(Message&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      shared_bytes_(std::move(other.shared_bytes_)),
      segments_(std::move(other.segments_)),
      segment_bytes_(std::exchange(other.segment_bytes_, 0)),
      handles_(std::move(other.handles_)),
      pending_associations_(std::move(other.pending_associations_)),
      receiving_router_(std::move(other.receiving_router_)),
      too_large_(std::exchange(other.too_large_, false)) {
  // A moved-from container need not be empty; clearing it makes IsNull() true for the source.
  other.bytes_.clear();
  other.segments_.clear();
}
Message& Message::operator=(Message&& other) noexcept {
  if (this != &other) {
    bytes_ = std::move(other.bytes_);
    shared_bytes_ = std::move(other.shared_bytes_);
    segments_ = std::move(other.segments_);
    segment_bytes_ = std::exchange(other.segment_bytes_, 0);
    handles_ = std::move(other.handles_);
    pending_associations_ = std::move(other.pending_associations_);
    receiving_router_ = std::move(other.receiving_router_);
    too_large_ = std::exchange(other.too_large_, false);
    other.bytes_.clear();
    other.segments_.clear();
  }
  return *this;
}
Message::~Message() = default;

std::vector<uint8_t> Message::TakeBytes() {
  JoinSegments();
  std::vector<uint8_t> bytes(storage().begin(), storage().end());
  // Shared bytes stay with their other owners.
  shared_bytes_.reset();
  bytes_.clear();
  bytes_.shrink_to_fit();
  return bytes;
}

std::shared_ptr<const MessageBytes> Message::ShareBytes() {
  JoinSegments();
  // Moving the vector moves its buffer, not the bytes: views into them stay valid.
  if (!shared_bytes_)
    shared_bytes_ = std::make_shared<MessageBytes>(std::move(bytes_));
  return shared_bytes_;
}

uint64_t Message::request_id() const {
  if (!has_request_id())
    return 0;
  // The id ends at byte 32, which has_request_id() checked against the total size, not against the
  // own bytes alone.
  if (storage().size() < kMessageHeaderSizeV1)
    JoinSegments();
  uint64_t value;
  std::memcpy(&value, storage().data() + 24, sizeof(value));
  return value;
}

void Message::set_interface_id(uint32_t id) {
  WriteU32(8, id);
}

void Message::set_trace_nonce(uint32_t nonce) {
  WriteU32(20, nonce);
}

void Message::set_request_id(uint64_t request_id) {
  CHECK(has_request_id()) << "a request id needs a version 1 header ";
  CHECK_GE(storage().size(), kMessageHeaderSizeV1);
  std::memcpy(storage().data() + 24, &request_id, sizeof(request_id));
}

void Message::set_receiving_router(std::weak_ptr<InterfaceRouter> router) {
  receiving_router_ = std::move(router);
}

void Message::JoinSegments() const {
  if (segments_.empty())
    return;
  // With 40 own bytes and segments of 3000 and 8, the buffer grows to 3048 and the copies land at
  // 40 and 3040.
  size_t at = storage().size();
  // Not zero-filled: the segments overwrite all of it.
  storage().resize(at + segment_bytes_);
  for (const MessageSegment& segment : segments_) {
    std::memcpy(storage().data() + at, segment.data(), segment.size());
    at += segment.size();
  }
  // Both are reset together, or num_bytes() would count the joined bytes twice.
  segments_.clear();
  segment_bytes_ = 0;
}

// Joins only when the field reaches beyond the own bytes, so reading the header of a message being
// sent leaves its segments apart. In a message of 10 bytes, offset 8 needs 12 and gives 0.
uint32_t Message::ReadU32(size_t offset) const {
  if (num_bytes() < offset + sizeof(uint32_t))
    return 0;
  if (storage().size() < offset + sizeof(uint32_t))
    JoinSegments();
  uint32_t value;
  std::memcpy(&value, storage().data() + offset, sizeof(value));
  return value;
}

void Message::WriteU32(size_t offset, uint32_t value) {
  // Unlike in ReadU32, a field outside the message is the caller's error and ends the process.
  CHECK_GE(num_bytes(), offset + sizeof(uint32_t));
  if (storage().size() < offset + sizeof(uint32_t))
    JoinSegments();
  std::memcpy(storage().data() + offset, &value, sizeof(value));
}

}  // namespace ipc
