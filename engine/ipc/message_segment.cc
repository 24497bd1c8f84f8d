#include "engine/ipc/message_segment.h"

namespace ipc {

// A vector's bytes live outside the vector object, so they stay where they are when it moves.
MessageSegment MessageSegment::Adopt(std::vector<uint8_t> bytes) {
  return Adopt(std::move(bytes), [](const std::vector<uint8_t>& kept) {
    return std::span<const uint8_t>(kept.data(), kept.size());
  });
}

MessageSegment MessageSegment::Adopt(MessageBytes bytes) {
  return Adopt(std::move(bytes), [](const MessageBytes& kept) {
    return std::span<const uint8_t>(kept.data(), kept.size());
  });
}

}  // namespace ipc
