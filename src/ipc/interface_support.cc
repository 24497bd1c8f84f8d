/*
 * Finds a method's hash routine by linear scan, where the first match wins and an unlisted id
 * gives null, and finishes and sends messages that expect no answer.
 */
#include "src/ipc/interface_support.h"

namespace brindlex {

MethodHashRoutine FindMethodHashRoutine(std::span<const MethodHashEntry> table,
                                        uint32_t message_id) {
  for (const MethodHashEntry& entry : table) {
    if (entry.message_id == message_id)
      return entry.routine;
  }
  return nullptr;
}

void SendOneWay(ipc::InterfaceEndpointClient* client, ipc::MessageBuilder builder) {
  ipc::Message message = std::move(builder).Finish();
  client->SendMessage(&message);
}

}  // namespace brindlex
