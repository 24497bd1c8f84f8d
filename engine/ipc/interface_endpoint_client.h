// InterfaceEndpointClient: the machinery of one bound interface end, under Remote and Receiver
// (and their associated forms). Proxies send through it; it validates what arrives against the
// interface's tables, hands calls to the stub (with a Responder when they expect an answer) and
// answers to the response forwarder of their call.
//
// Incoming messages that fail validation, or that the stub or a forwarder cannot read, are
// reported (validation_errors.h) and break the connection: the pipe closes and the disconnect
// handlers run on both sides. A peer that goes away drops the forwarders of calls still waiting
// (their callbacks never run) and fails synchronous calls.
//
// Threading: one sequence, the one it was bound on.
#ifndef ENGINE_IPC_INTERFACE_ENDPOINT_CLIENT_H_
#define ENGINE_IPC_INTERFACE_ENDPOINT_CLIENT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/interface_link.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_receiver.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"

namespace ipc {

using DisconnectWithReasonHandler =
    base::OnceCallback<void(const std::optional<DisconnectReason>& reason)>;

// Wraps `read` as the forwarder of one call's answer: `read` reads the answer record and runs the
// caller's callback; false when the record cannot be read (reported, connection closed).
std::unique_ptr<MessageReceiver> MakeResponseForwarder(base::OnceCallback<bool(Message*)> read);

class InterfaceEndpointClient : public LinkClient {
 public:
  // `stub` (not owned, may be null for a sending-only end) receives calls; `info` (static)
  // validates calls arriving at a stub and answers arriving for calls made here.
  InterfaceEndpointClient(EndpointHandle handle,
                          MessageReceiverWithResponder* stub,
                          const InterfaceInfo* info);
  InterfaceEndpointClient(const InterfaceEndpointClient&) = delete;
  InterfaceEndpointClient& operator=(const InterfaceEndpointClient&) = delete;
  // Closes the end.
  ~InterfaceEndpointClient() override;

  // One-way message. False when the peer is gone (the message is dropped).
  bool SendMessage(Message* message);
  // A call: `forwarder` reads the answer when it comes; it is dropped unrun if none comes.
  bool SendMessageWithResponder(Message* message, std::unique_ptr<MessageReceiver> forwarder);
  // A synchronous call: blocks until the answer has been read by `forwarder` (true) or the
  // connection broke (false, at once when it was broken already).
  bool SendMessageSync(Message* message, std::unique_ptr<MessageReceiver> forwarder);
  // For Responder.
  bool SendResponse(Message* message);

  void set_disconnect_handler(base::OnceClosure handler);
  void set_disconnect_with_reason_handler(DisconnectWithReasonHandler handler);
  // Closes the end; the peer's disconnect-with-reason handler gets the reason.
  void CloseWithReason(uint32_t custom_reason, const std::string& description);

  bool peer_closed() const { return peer_closed_; }
  const InterfaceInfo* info() const { return info_; }
  base::WeakPtr<InterfaceEndpointClient> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // LinkClient:
  bool HandleIncomingMessage(Message* message) override;
  void OnPeerClosed(const std::optional<DisconnectReason>& reason) override;

 private:
  bool HandleResponse(Message* message);
  bool HandleRequest(Message* message);
  void Report(ValidationError error, const Message& message, uint32_t field_position = 0) const;
  uint32_t NextTraceNonce() { return ++last_trace_nonce_; }

  EndpointHandle handle_;
  MessageReceiverWithResponder* const stub_;
  const InterfaceInfo* const info_;
  std::map<uint64_t, std::unique_ptr<MessageReceiver>> pending_responses_;
  base::OnceClosure disconnect_handler_;
  DisconnectWithReasonHandler disconnect_with_reason_handler_;
  bool peer_closed_ = false;
  uint32_t last_trace_nonce_ = 0;
  base::WeakPtrFactory<InterfaceEndpointClient> weak_factory_{this};
};

}  // namespace ipc

#endif  // ENGINE_IPC_INTERFACE_ENDPOINT_CLIENT_H_
