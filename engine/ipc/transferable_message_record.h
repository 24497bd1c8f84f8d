// The records in which a cloned script value, and a value with the message ports it transfers,
// travel: inside the runtime's interface messages and, as the port message, on a message
// channel's own pipe. Every holder of a port (the main process's port objects, a page's ports, a
// utility process's parent port) reads and writes them here, so each reads the others' messages.
//
// Records (offset: field), each with its 8-byte header and padded to 8:
//   cloneable message   32  8 bytes (the encoded value); 16 u64 first and 24 u64 second half
//                           of the sender's agent cluster id
//   transferable msg    24  8 cloneable message; 16 list of message-port descriptors
// The port message: message id kPortMessageId, no flags, interface 0, payload record 16:
//   8 transferable message.
//
// Threading: stateless (the process's agent cluster id is made once, on first use); any thread.
#ifndef ENGINE_IPC_TRANSFERABLE_MESSAGE_RECORD_H_
#define ENGINE_IPC_TRANSFERABLE_MESSAGE_RECORD_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/ipc/message.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_segment.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"

namespace ipc {

// Identifies the agent cluster (the process, here) that wrote a value.
using AgentClusterId = std::array<uint8_t, 16>;

// This process's agent cluster: random, made once per process on first use.
const AgentClusterId& GetProcessAgentClusterId();

inline constexpr uint32_t kCloneableMessageSize = 32;
inline constexpr uint32_t kTransferableMessageSize = 24;
extern const RecordLayout kCloneableMessageLayout;
extern const RecordLayout kTransferableMessageLayout;

inline constexpr uint32_t kPortMessageId = 0x4d505431;

// The cloneable-message record at `field`, its value copied into the message, or adopted (sent
// without a copy).
void WriteCloneRecord(RecordWriter& record,
                      uint32_t field,
                      std::span<const uint8_t> value,
                      const AgentClusterId& sender);
void WriteCloneRecord(RecordWriter& record,
                      uint32_t field,
                      MessageSegment value,
                      const AgentClusterId& sender);
// `value` views the message's bytes. False when the record cannot be read.
bool ReadCloneRecord(const RecordReader& record,
                     uint32_t field,
                     std::span<const uint8_t>* value,
                     AgentClusterId* sender);

// The transferable-message record at `field`: its cloneable message is written by
// `write_clone` (one of the writers above, at field 8 of the record it is given); the ports'
// pipes are moved into the message.
template <typename WriteClone>
void WriteTransferableRecord(RecordWriter& record,
                             uint32_t field,
                             WriteClone write_clone,
                             std::vector<MessagePortDescriptor> ports) {
  RecordWriter transferable = record.SetRecord(field, kTransferableMessageSize);
  write_clone(transferable);
  ListWriter list = transferable.SetList(16, ports.size());
  for (size_t i = 0; i < ports.size(); ++i)
    ports[i].WriteToListElement(list, i);
}
// Takes the ports' pipes out of the message; `value` views the message's bytes.
bool ReadTransferableRecord(const RecordReader& record,
                            uint32_t field,
                            std::span<const uint8_t>* value,
                            AgentClusterId* sender,
                            std::vector<MessagePortDescriptor>* ports);

// The port message, from a value's bytes (copied or adopted) and the ports it hands over.
Message EncodePortMessage(std::span<const uint8_t> value,
                          const AgentClusterId& sender,
                          std::vector<MessagePortDescriptor> ports);
Message EncodePortMessage(MessageSegment value,
                          const AgentClusterId& sender,
                          std::vector<MessagePortDescriptor> ports);
// Validates `message` and reads it, taking the ports' pipes out of it; `value` views the
// message's bytes. False for anything that is not a well-formed port message.
bool DecodePortMessage(Message* message,
                       std::span<const uint8_t>* value,
                       AgentClusterId* sender,
                       std::vector<MessagePortDescriptor>* ports);

}  // namespace ipc

#endif  // ENGINE_IPC_TRANSFERABLE_MESSAGE_RECORD_H_
