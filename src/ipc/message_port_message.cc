/*
 * Converts a TransferableMessage to and from the engine's port message, handing over the
 * serialised buffer itself when the message owns exactly what it shows.
 */
#include "src/ipc/message_port_message.h"

#include <span>
#include <utility>

#include "engine/ipc/transferable_message_record.h"

namespace brindlex {

ipc::Message EncodeMessagePortMessage(TransferableMessage message) {
  StructuredCloneMessage& value = message.message;
  // The view must cover the whole owned buffer. With 100 bytes owned and a view of the first 60,
  // the sizes differ and the view is passed on instead.
  const bool owns_view = !value.owned_encoded_message.empty() &&
                         value.encoded_message.data() == value.owned_encoded_message.data() &&
                         value.encoded_message.size() == value.owned_encoded_message.size();
  if (!owns_view) {
    return ipc::EncodePortMessage(value.encoded_message, value.sender_agent_cluster_id,
                                  message.TakePorts());
  }
  // The serialiser's buffer goes out as it is, without a copy.
  const ipc::AgentClusterId sender = value.sender_agent_cluster_id;
  // Cleared before the buffer is moved away, so the view does not go on pointing at bytes it no
  // longer owns.
  value.encoded_message = {};
  return ipc::EncodePortMessage(
      ipc::MessageSegment::Adopt(std::move(value.owned_encoded_message),
                                 [](const MessageByteBuffer& kept) { return kept.bytes(); }),
      sender, message.TakePorts());
}

bool DecodeMessagePortMessage(ipc::Message* message, TransferableMessage* out) {
  std::span<const uint8_t> value;
  if (!ipc::DecodePortMessage(message, &value, &out->message.sender_agent_cluster_id, &out->ports))
    return false;
  out->message.CopyEncodedMessage(value);
  return true;
}

}  // namespace brindlex
