// The messages that travel between the two ends of a message channel: each is the engine's port
// message (engine/ipc/transferable_message_record.h) on the channel's own pipe, carrying a
// TransferableMessage (the value and the ports it hands over), so that a port in the main
// process, a page's port and a utility process's parent port all read each other's messages.
//
// Threading: stateless; any thread.
#ifndef SRC_IPC_MESSAGE_PORT_MESSAGE_H_
#define SRC_IPC_MESSAGE_PORT_MESSAGE_H_

#include "engine/ipc/message.h"
#include "src/bindings/transferable_message.h"

namespace brindlex {

// Moves the value's bytes and the ports' pipes into the IPC message.
ipc::Message EncodeMessagePortMessage(TransferableMessage message);

// Validates `message` and reads it into `out`, taking the ports' pipes out of it. False for
// anything that is not a well-formed port message; `out` is then unspecified.
bool DecodeMessagePortMessage(ipc::Message* message, TransferableMessage* out);

}  // namespace brindlex

#endif  // SRC_IPC_MESSAGE_PORT_MESSAGE_H_
