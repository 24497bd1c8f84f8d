/*
 * Implements copying and moving for the malloc-backed buffer and for the message that views it. A
 * move hands over the heap block itself, so the address stays the same and a view taken along with
 * it still fits. Sizes and views are exchanged for empty ones, because merely copying them would
 * leave the source claiming bytes it no longer holds.
 */
#include "src/bindings/structured_clone_message.h"

#include <cstring>
#include <utility>

#include "engine/base/logging.h"

namespace brindlex {

MessageByteBuffer MessageByteBuffer::CopyOf(std::span<const uint8_t> bytes) {
  // Empty input gives a null buffer: malloc(0) may return null, which would trip the CHECK below.
  if (bytes.empty())
    return {};
  auto* data = static_cast<uint8_t*>(std::malloc(bytes.size()));
  CHECK(data) << "out of memory for a message of " << bytes.size() << " bytes ";
  std::memcpy(data, bytes.data(), bytes.size());
  return MessageByteBuffer(data, bytes.size());
}

MessageByteBuffer::MessageByteBuffer(MessageByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

MessageByteBuffer& MessageByteBuffer::operator=(MessageByteBuffer&& other) noexcept {
  if (this != &other) {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

StructuredCloneMessage::StructuredCloneMessage() = default;

// The moved-from message lets go of its view too: its bytes now belong to the new owner.
StructuredCloneMessage::StructuredCloneMessage(StructuredCloneMessage&& other) noexcept
    : encoded_message(std::exchange(other.encoded_message, {})),
      owned_encoded_message(std::move(other.owned_encoded_message)),
      encoded_message_owner(std::move(other.encoded_message_owner)),
      sender_agent_cluster_id(other.sender_agent_cluster_id) {}

StructuredCloneMessage& StructuredCloneMessage::operator=(StructuredCloneMessage&& other) noexcept {
  if (this != &other) {
    encoded_message = std::exchange(other.encoded_message, {});
    owned_encoded_message = std::move(other.owned_encoded_message);
    encoded_message_owner = std::move(other.encoded_message_owner);
    sender_agent_cluster_id = other.sender_agent_cluster_id;
  }
  return *this;
}

StructuredCloneMessage::~StructuredCloneMessage() = default;

void StructuredCloneMessage::CopyEncodedMessage(std::span<const uint8_t> bytes) {
  // The copy is finished before the old buffer and owner are released, so `bytes` may lie in
  // either.
  owned_encoded_message = MessageByteBuffer::CopyOf(bytes);
  encoded_message_owner.reset();
  encoded_message = owned_encoded_message.bytes();
}

}  // namespace brindlex
