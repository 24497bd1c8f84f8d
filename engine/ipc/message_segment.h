// MessageSegment: bytes that a message carries without holding them in its own buffer. Either an
// owned buffer that a byte-array field adopted (moved in instead of copied: a serialised value of
// megabytes comes out of its encoder as such a buffer), or the bytes the builder wrote after one.
//
// The channel sends a message's own bytes and its segments together, in one sendmsg() per frame;
// the receiving side gets them as one contiguous frame, so nothing about the wire format, the
// decoding or the validation depends on how the sender held its bytes.
//
//   std::vector<uint8_t> encoded = Encode(value);        // owned by the caller
//   record.AdoptBytes(8, ipc::MessageSegment::Adopt(std::move(encoded)));
//
// Ownership: the segment owns whatever keeps its bytes alive (the adopted object) and destroys
// it with itself. The bytes must stay unchanged while the segment lives.
//
// Threading: thread-compatible; moves between threads with its message.
#ifndef ENGINE_IPC_MESSAGE_SEGMENT_H_
#define ENGINE_IPC_MESSAGE_SEGMENT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/ipc/message_bytes.h"

namespace ipc {

class MessageSegment {
 public:
  MessageSegment() = default;
  MessageSegment(MessageSegment&&) noexcept = default;
  MessageSegment& operator=(MessageSegment&&) noexcept = default;
  MessageSegment(const MessageSegment&) = delete;
  MessageSegment& operator=(const MessageSegment&) = delete;
  ~MessageSegment() = default;

  // Takes `owner` over; `bytes_of(owner)` (called once, on the owner in its final place) gives
  // the bytes it keeps alive. For owners whose bytes do not live inside the object itself.
  template <typename Owner, typename BytesOf>
  static MessageSegment Adopt(Owner owner, BytesOf bytes_of) {
    auto* kept = new Owner(std::move(owner));
    MessageSegment segment;
    segment.owner_ = OwnerPtr(kept, [](void* object) { delete static_cast<Owner*>(object); });
    std::span<const uint8_t> bytes = bytes_of(static_cast<const Owner&>(*kept));
    segment.data_ = bytes.data();
    segment.size_ = bytes.size();
    return segment;
  }
  static MessageSegment Adopt(std::vector<uint8_t> bytes);
  static MessageSegment Adopt(MessageBytes bytes);

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  using OwnerPtr = std::unique_ptr<void, void (*)(void*)>;

  OwnerPtr owner_{nullptr, [](void*) {}};
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_SEGMENT_H_
