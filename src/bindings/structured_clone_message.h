// StructuredCloneMessage: one script value serialised for another process or script context: the
// payload of channel messages, message ports, the utility process's parent port and values
// handed back to pages.
//
//   StructuredCloneMessage message;
//   if (!SerializeScriptValue(isolate, value, &message))
//     return;                          // the script got an exception; send nothing
//   ...send message.encoded_message, or move `message` to another thread...
//   v8::Local<v8::Value> copy = DeserializeScriptValue(isolate, message);
//
// The record has the web engine's cloneable-message shape. The serialiser fills the three
// fields below and nothing else; the fields that later kinds of messages add (transferred ports,
// blobs) are filled by the callers that transfer them.
//
// Ownership: `encoded_message` is a view. For a message the serialiser filled, it points into
// `owned_encoded_message`, so moving the message keeps the view valid. A receiver may instead point
// the view at bytes owned elsewhere: an IPC message's, kept alive by `encoded_message_owner`, or
// bytes that outlive the message.
//
// Threading: a plain value. Filled and read on one isolate's thread, it may be moved to any thread
// in between.
#ifndef SRC_BINDINGS_STRUCTURED_CLONE_MESSAGE_H_
#define SRC_BINDINGS_STRUCTURED_CLONE_MESSAGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/ipc/transferable_message_record.h"

namespace brindlex {

// Identifies the agent cluster (the process, here) that wrote a message; the engine's own.
using ipc::AgentClusterId;
using ipc::GetProcessAgentClusterId;

// Bytes from malloc(): the engine's serializer writes into a buffer that the runtime grows with
// realloc(), and the message adopts that buffer as it is instead of copying it.
class MessageByteBuffer {
 public:
  MessageByteBuffer() = default;
  // Adopts `data` (from malloc/realloc, or null) holding `size` bytes.
  MessageByteBuffer(uint8_t* data, size_t size) : data_(data), size_(size) {}
  // A buffer holding a copy of `bytes`.
  static MessageByteBuffer CopyOf(std::span<const uint8_t> bytes);

  MessageByteBuffer(MessageByteBuffer&& other) noexcept;
  MessageByteBuffer& operator=(MessageByteBuffer&& other) noexcept;
  MessageByteBuffer(const MessageByteBuffer&) = delete;
  MessageByteBuffer& operator=(const MessageByteBuffer&) = delete;
  ~MessageByteBuffer() = default;

  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* data) const { std::free(data); }
  };

  std::unique_ptr<uint8_t, FreeDeleter> data_;
  size_t size_ = 0;
};

struct StructuredCloneMessage {
  StructuredCloneMessage();
  StructuredCloneMessage(StructuredCloneMessage&&) noexcept;
  StructuredCloneMessage& operator=(StructuredCloneMessage&&) noexcept;
  StructuredCloneMessage(const StructuredCloneMessage&) = delete;
  StructuredCloneMessage& operator=(const StructuredCloneMessage&) = delete;
  ~StructuredCloneMessage();

  // Makes the message own a copy of `bytes` and points the view at it (for bytes that arrived
  // from elsewhere).
  void CopyEncodedMessage(std::span<const uint8_t> bytes);

  // The serialised value.
  std::span<const uint8_t> encoded_message;
  // Holds the bytes of `encoded_message` when the message owns them; may be empty otherwise.
  MessageByteBuffer owned_encoded_message;
  // Keeps bytes that `encoded_message` points into alive when another object owns them (the IPC
  // message the value arrived in, read without a copy); empty otherwise.
  std::shared_ptr<const void> encoded_message_owner;
  // The agent cluster of the process that serialised the value.
  AgentClusterId sender_agent_cluster_id{};
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_STRUCTURED_CLONE_MESSAGE_H_
