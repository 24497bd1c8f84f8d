#include "engine/ipc/message.h"

#include <bit>
#include <cstring>
#include <utility>

#include "engine/base/logging.h"
#include "engine/ipc/endpoint_handle.h"

namespace ipc {

static_assert(std::endian::native == std::endian::little,
              "the encoding is little-endian and read in place");

Message::PendingAssociation::PendingAssociation(size_t field_offset, EndpointHandle handle)
    : field_offset(field_offset), handle(std::make_unique<EndpointHandle>(std::move(handle))) {}
Message::PendingAssociation::PendingAssociation(PendingAssociation&&) noexcept = default;
Message::PendingAssociation& Message::PendingAssociation::operator=(PendingAssociation&&) noexcept =
    default;
Message::PendingAssociation::~PendingAssociation() = default;

Message::Message() = default;
Message::Message(MessageBytes bytes, std::vector<PlatformHandle> handles)
    : bytes_(std::move(bytes)), handles_(std::move(handles)) {}
Message::Message(const std::vector<uint8_t>& bytes, std::vector<PlatformHandle> handles)
    : bytes_(bytes.size()), handles_(std::move(handles)) {
  if (!bytes.empty())
    std::memcpy(bytes_.data(), bytes.data(), bytes.size());
}
Message::Message(Message&&) noexcept = default;
Message& Message::operator=(Message&&) noexcept = default;
Message::~Message() = default;

std::vector<uint8_t> Message::TakeBytes() {
  std::vector<uint8_t> bytes(bytes_.begin(), bytes_.end());
  bytes_.clear();
  bytes_.shrink_to_fit();
  return bytes;
}

uint64_t Message::request_id() const {
  if (!has_request_id())
    return 0;
  uint64_t value;
  std::memcpy(&value, bytes_.data() + 24, sizeof(value));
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
  std::memcpy(bytes_.data() + 24, &request_id, sizeof(request_id));
}

void Message::set_receiving_router(std::weak_ptr<InterfaceRouter> router) {
  receiving_router_ = std::move(router);
}

uint32_t Message::ReadU32(size_t offset) const {
  if (bytes_.size() < offset + sizeof(uint32_t))
    return 0;
  uint32_t value;
  std::memcpy(&value, bytes_.data() + offset, sizeof(value));
  return value;
}

void Message::WriteU32(size_t offset, uint32_t value) {
  CHECK_GE(bytes_.size(), offset + sizeof(uint32_t));
  std::memcpy(bytes_.data() + offset, &value, sizeof(value));
}

}  // namespace ipc
