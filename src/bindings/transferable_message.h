// TransferableMessage: a serialised script value together with the message ports it transfers:
// what message ports and the channel-port messages of pages carry.
//
//   TransferableMessage message;
//   if (!SerializeScriptValue(isolate, value, &message.message))
//     return;
//   message.ports = std::move(ports_to_transfer);
//
// Ownership: owns its value bytes (see StructuredCloneMessage) and the ports' descriptors, pipes
// included; moved, never copied. Sending it moves the ports' pipes into the IPC message.
//
// Threading: a plain value, as StructuredCloneMessage.
#ifndef SRC_BINDINGS_TRANSFERABLE_MESSAGE_H_
#define SRC_BINDINGS_TRANSFERABLE_MESSAGE_H_

#include <utility>
#include <vector>

#include "engine/ipc/message_port_descriptor.h"
#include "src/bindings/structured_clone_message.h"

namespace brindlex {

struct TransferableMessage {
  TransferableMessage() = default;
  TransferableMessage(TransferableMessage&&) noexcept = default;
  TransferableMessage& operator=(TransferableMessage&&) noexcept = default;
  TransferableMessage(const TransferableMessage&) = delete;
  TransferableMessage& operator=(const TransferableMessage&) = delete;
  ~TransferableMessage() = default;

  // Takes the transferred ports out (to entangle them with new port objects); none stay.
  std::vector<ipc::MessagePortDescriptor> TakePorts() { return std::exchange(ports, {}); }
  // Replaces the transferred ports (the ones a sender hands over).
  void SetPorts(std::vector<ipc::MessagePortDescriptor> new_ports) { ports = std::move(new_ports); }

  StructuredCloneMessage message;
  std::vector<ipc::MessagePortDescriptor> ports;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_TRANSFERABLE_MESSAGE_H_
