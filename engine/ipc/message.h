// Message: one message of the IPC system, as bytes plus the descriptors that travel with it.
//
// Layout of the bytes (little-endian), every part padded to a multiple of 8:
//
//   message header   0: u32 header size (24, or 32 with a request id)
//                    4: u32 header version (0, or 1 with a request id)
//                    8: u32 interface id (0: the pipe's primary interface; others: associated)
//                   12: u32 message id (the method)
//                   16: u32 flags (kMessageExpectsResponse, kMessageIsResponse, kMessageIsSync)
//                   20: u32 trace nonce (pairs a call with its answer in diagnostics)
//                   24: u64 request id (version 1 only: calls and their answers)
//   parameter record at the header's end: u32 byte size, u32 version, then fields
//   further records and arrays that the parameter record points to
//
// A message that is being sent may hold part of its bytes in segments (message_segment.h): owned
// buffers that byte-array fields adopted, and what was written after them. The channel sends
// them without joining them; every accessor of the bytes joins them first (once), so that code
// reading or writing a message always sees one contiguous buffer. The header always lies in the
// message's own bytes.
//
// The accessors never read outside the bytes: on a message too short for a header they answer
// 0. Validation (message_validator.h) decides whether a received message may be dispatched.
//
// Threading: thread-compatible (joining segments on first access counts as a write); a message
// moves between threads whole.
#ifndef ENGINE_IPC_MESSAGE_H_
#define ENGINE_IPC_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/ipc/message_bytes.h"
#include "engine/ipc/message_segment.h"
#include "engine/ipc/platform_handle.h"

namespace ipc {

class EndpointHandle;
class InterfaceRouter;

inline constexpr uint32_t kMessageExpectsResponse = 1;
inline constexpr uint32_t kMessageIsResponse = 2;
inline constexpr uint32_t kMessageIsSync = 4;
inline constexpr uint32_t kKnownMessageFlags =
    kMessageExpectsResponse | kMessageIsResponse | kMessageIsSync;

inline constexpr uint32_t kMessageHeaderSizeV0 = 24;
inline constexpr uint32_t kMessageHeaderSizeV1 = 32;

// The id of the pipe's own interface; associated interfaces get other ids.
inline constexpr uint32_t kPrimaryInterfaceId = 0;
// Messages of the IPC system itself (closing reasons, endpoint closure).
inline constexpr uint32_t kControlInterfaceId = 0xffffffff;

// The size of the encoding unit: records, arrays and the header are padded to it.
inline constexpr size_t kAlignment = 8;
constexpr size_t AlignUp(size_t size) {
  return (size + kAlignment - 1) & ~(kAlignment - 1);
}

// Limits on what one message may carry, enforced by the transport on both ends.
inline constexpr size_t kMaxMessageBytes = 128 * 1024 * 1024;
inline constexpr size_t kMaxHandlesPerMessage = 64;

class Message {
 public:
  // An associated interface end written into an outgoing message: the router that sends the
  // message attaches the end to its pipe and writes the interface id at `field_offset`.
  struct PendingAssociation {
    PendingAssociation(size_t field_offset, EndpointHandle handle);
    PendingAssociation(PendingAssociation&&) noexcept;
    PendingAssociation& operator=(PendingAssociation&&) noexcept;
    ~PendingAssociation();

    size_t field_offset;
    std::unique_ptr<EndpointHandle> handle;
  };

  Message();
  Message(MessageBytes bytes, std::vector<PlatformHandle> handles);
  // The frame is `head` followed by each of `segments` in order.
  Message(MessageBytes head,
          std::vector<MessageSegment> segments,
          std::vector<PlatformHandle> handles);
  // Copies `bytes` (for tests and tools that build messages by hand).
  Message(const std::vector<uint8_t>& bytes, std::vector<PlatformHandle> handles);
  Message(Message&&) noexcept;
  Message& operator=(Message&&) noexcept;
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  ~Message();

  bool IsNull() const { return num_bytes() == 0; }

  // A message whose encoding would have passed kMaxMessageBytes: its builder kept none of the
  // parts beyond the limit, so it holds only its header. No transport sends it; the connector
  // that is asked to ends its pipe instead (connector.h), so that a value too large for one
  // message ends one link, never the sending process.
  bool too_large() const { return too_large_; }
  void MarkTooLarge() { too_large_ = true; }

  // The whole encoding, contiguous (segments are joined into the message's own bytes first).
  const uint8_t* bytes() const {
    JoinSegments();
    return storage().data();
  }
  uint8_t* mutable_bytes() {
    JoinSegments();
    return storage().data();
  }
  size_t num_bytes() const { return storage().size() + segment_bytes_; }
  // A copy of the bytes, which are cleared.
  std::vector<uint8_t> TakeBytes();
  // Shared ownership of the whole encoding, for a value read out of a received message that may
  // outlive it: views into bytes() stay valid as long as the owner does, with no copy. The
  // message keeps reading (and writing) the same bytes.
  std::shared_ptr<const MessageBytes> ShareBytes();

  // For the transport: the message's own bytes and the segments that follow them, as they are.
  std::span<const uint8_t> head_bytes() const { return {storage().data(), storage().size()}; }
  const std::vector<MessageSegment>& segments() const { return segments_; }

  // Header fields; 0 where the bytes are too short to hold them.
  uint32_t header_num_bytes() const { return ReadU32(0); }
  uint32_t header_version() const { return ReadU32(4); }
  uint32_t interface_id() const { return ReadU32(8); }
  uint32_t name() const { return ReadU32(12); }
  uint32_t flags() const { return ReadU32(16); }
  uint32_t trace_nonce() const { return ReadU32(20); }
  bool has_request_id() const {
    return header_version() >= 1 && num_bytes() >= kMessageHeaderSizeV1;
  }
  uint64_t request_id() const;

  bool expects_response() const { return flags() & kMessageExpectsResponse; }
  bool is_response() const { return flags() & kMessageIsResponse; }
  bool is_sync() const { return flags() & kMessageIsSync; }

  // For built messages (the header exists); CHECKs otherwise.
  void set_interface_id(uint32_t id);
  void set_trace_nonce(uint32_t nonce);
  void set_request_id(uint64_t request_id);
  // Overwrites the u32 at `offset` (an associated interface's id, for instance); CHECKs that it
  // lies in the bytes.
  void WriteU32(size_t offset, uint32_t value);

  // Offset of the parameter record: the end of the header.
  size_t payload_offset() const { return header_num_bytes(); }

  std::vector<PlatformHandle>& handles() { return handles_; }
  const std::vector<PlatformHandle>& handles() const { return handles_; }

  std::vector<PendingAssociation>& pending_associations() { return pending_associations_; }

  // The router that received this message: where associated ends named in it live.
  // Held weakly: a message waiting in its router's queue must not keep the router alive.
  std::shared_ptr<InterfaceRouter> receiving_router() const { return receiving_router_.lock(); }
  void set_receiving_router(std::weak_ptr<InterfaceRouter> router);

 private:
  uint32_t ReadU32(size_t offset) const;
  // Appends the segments to bytes_. Logically const: the encoding stays the same.
  void JoinSegments() const;

  // The bytes: the message's own, or the shared ones once ShareBytes() moved them there.
  MessageBytes& storage() const { return shared_bytes_ ? *shared_bytes_ : bytes_; }

  mutable MessageBytes bytes_;
  std::shared_ptr<MessageBytes> shared_bytes_;
  mutable std::vector<MessageSegment> segments_;
  // The sum of the segments' sizes.
  mutable size_t segment_bytes_ = 0;
  std::vector<PlatformHandle> handles_;
  std::vector<PendingAssociation> pending_associations_;
  std::weak_ptr<InterfaceRouter> receiving_router_;
  bool too_large_ = false;
};

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_H_
