// Messages of the IPC system itself, sent on kControlInterfaceId: why a pipe is being closed,
// and that one associated endpoint of a pipe was closed.
//
// Pipe closed (id 1), record of 24: 8 u32 custom reason; 16 text description.
// Endpoint closed (id 2), record of 32: 8 u32 interface id; 12 boolean "has a reason";
//   16 u32 custom reason; 24 text description (null without a reason).
//
// Threading: stateless; any thread.
#ifndef ENGINE_IPC_CONTROL_MESSAGES_H_
#define ENGINE_IPC_CONTROL_MESSAGES_H_

#include <cstdint>
#include <optional>

#include "engine/ipc/message.h"
#include "engine/ipc/message_receiver.h"
#include "engine/ipc/message_validator.h"

namespace ipc::internal {

inline constexpr uint32_t kPipeClosedMessageId = 1;
inline constexpr uint32_t kEndpointClosedMessageId = 2;

const InterfaceInfo& ControlInterfaceInfo();

Message BuildPipeClosedMessage(const DisconnectReason& reason);
Message BuildEndpointClosedMessage(uint32_t interface_id,
                                   const std::optional<DisconnectReason>& reason);

// False (with the report made) when the message is not a valid control message of that kind.
bool ReadPipeClosedMessage(Message* message, DisconnectReason* reason);
bool ReadEndpointClosedMessage(Message* message,
                               uint32_t* interface_id,
                               std::optional<DisconnectReason>* reason);

}  // namespace ipc::internal

#endif  // ENGINE_IPC_CONTROL_MESSAGES_H_
