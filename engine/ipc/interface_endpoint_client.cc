/*
 * Moves calls, answers and closing notices between one end of an interface link and the code that
 * uses it. An outgoing call takes a request id from the link and leaves its forwarder in
 * pending_responses_ under that id. An arriving answer is validated, matched by id and given to
 * that forwarder, while an arriving request is validated and given to the stub. A false result
 * goes back to the link, whose flush then treats the connection as broken. A synchronous call
 * takes the same response path, but within the caller's own stack frame.
 */
#include "engine/ipc/interface_endpoint_client.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/ipc/validation_errors.h"

namespace ipc {
namespace {

class CallbackForwarder : public MessageReceiver {
 public:
  explicit CallbackForwarder(base::OnceCallback<bool(Message*)> read) : read_(std::move(read)) {}
  // An empty callback counts as an unreadable answer, which HandleResponse reports as
  // kDeserializationFailed.
  bool Accept(Message* message) override { return read_ && std::move(read_).Run(message); }

 private:
  base::OnceCallback<bool(Message*)> read_;
};

}  // namespace

std::unique_ptr<MessageReceiver> MakeResponseForwarder(base::OnceCallback<bool(Message*)> read) {
  return std::make_unique<CallbackForwarder>(std::move(read));
}

InterfaceEndpointClient::InterfaceEndpointClient(EndpointHandle handle,
                                                 MessageReceiverWithResponder* stub,
                                                 const InterfaceInfo* info)
    : handle_(std::move(handle)), stub_(stub), info_(info) {
  // Attach only posts a flush, so no message arrives before the constructor returns. An invalid
  // handle has no link that could announce a closed peer, so the flag is set here and no
  // disconnect handler will run for such a client.
  if (handle_.is_valid())
    handle_.link()->Attach(handle_.side(), this);
  else
    peer_closed_ = true;
}

// Members go in reverse order of declaration: weak pointers are invalidated first, then waiting
// forwarders are dropped unrun, and handle_ goes last.
InterfaceEndpointClient::~InterfaceEndpointClient() = default;

bool InterfaceEndpointClient::SendMessage(Message* message) {
  if (!handle_.is_valid())
    return false;
  return handle_.link()->Send(handle_.side(), message);
}

bool InterfaceEndpointClient::SendMessageWithResponder(Message* message,
                                                       std::unique_ptr<MessageReceiver> forwarder) {
  if (!handle_.is_valid() || peer_closed_)
    return false;
  uint64_t request_id = handle_.link()->NextRequestId();
  message->set_request_id(request_id);
  message->set_trace_nonce(NextTraceNonce());
  if (!handle_.link()->Send(handle_.side(), message))
    return false;
  // Stored only after a successful send, so a failed one leaves no entry to undo and its forwarder
  // is destroyed unrun.
  pending_responses_[request_id] = std::move(forwarder);
  return true;
}

bool InterfaceEndpointClient::SendMessageSync(Message* message,
                                              std::unique_ptr<MessageReceiver> forwarder) {
  if (!handle_.is_valid() || peer_closed_)
    return false;
  CHECK(message->is_sync()) << "a synchronous call carries the synchronous flag ";
  uint64_t request_id = handle_.link()->NextRequestId();
  message->set_request_id(request_id);
  message->set_trace_nonce(NextTraceNonce());
  // Registered like an asynchronous call's, so that the answer takes the same checks.
  pending_responses_[request_id] = std::move(forwarder);
  Message response;
  if (!handle_.link()->SendSyncAndWait(handle_.side(), message, &response)) {
    // No answer will come for this id, so the entry would otherwise hold the caller's callback
    // until the connection closed.
    pending_responses_.erase(request_id);
    return false;
  }
  if (!HandleResponse(&response)) {
    // The entry is still there if validation or the id lookup failed, but already gone if the
    // forwarder refused the answer; erasing an absent id does nothing.
    pending_responses_.erase(request_id);
    // This answer did not come through HandleIncomingMessage, so no caller turns the false result
    // into a broken connection; it has to be raised here.
    handle_.link()->RaiseError(handle_.side());
    return false;
  }
  return true;
}

bool InterfaceEndpointClient::SendResponse(Message* message) {
  return SendMessage(message);
}

void InterfaceEndpointClient::set_disconnect_handler(base::OnceClosure handler) {
  // Only one of the two handler kinds is kept: setting either drops the other. OnPeerClosed is the
  // one place that runs them, so a handler set after it has run is not called.
  disconnect_handler_ = std::move(handler);
  disconnect_with_reason_handler_.Reset();
}

void InterfaceEndpointClient::set_disconnect_with_reason_handler(
    DisconnectWithReasonHandler handler) {
  disconnect_with_reason_handler_ = std::move(handler);
  disconnect_handler_.Reset();
}

void InterfaceEndpointClient::CloseWithReason(uint32_t custom_reason,
                                              const std::string& description) {
  pending_responses_.clear();
  handle_.ResetWithReason(custom_reason, description);
}

bool InterfaceEndpointClient::HandleIncomingMessage(Message* message) {
  return message->is_response() ? HandleResponse(message) : HandleRequest(message);
}

void InterfaceEndpointClient::OnPeerClosed(const std::optional<DisconnectReason>& reason) {
  if (peer_closed_)
    return;
  // Set before a handler runs, so that a call made from inside the handler fails at once instead
  // of waiting for an answer.
  peer_closed_ = true;
  // Calls that can no longer be answered: their callbacks are dropped unrun.
  pending_responses_.clear();
  if (disconnect_with_reason_handler_) {
    // The handler may destroy this client, so no member is touched after it runs.
    std::move(disconnect_with_reason_handler_).Run(reason);
    return;
  }
  if (disconnect_handler_)
    std::move(disconnect_handler_).Run();
}

bool InterfaceEndpointClient::HandleResponse(Message* message) {
  // Without an interface table only the message header can be checked.
  if (info_) {
    if (ValidationResult result = ValidateResponse(*info_, *message); !result.ok()) {
      Report(result.error, *message, result.field_position);
      return false;
    }
  } else if (ValidationResult header = ValidateMessageHeader(*message); !header.ok()) {
    Report(header.error, *message);
    return false;
  }
  // With calls 5 and 6 waiting, an answer carrying 7 is refused, and so is a second answer
  // carrying 5, because the first one removed its entry.
  auto it = pending_responses_.find(message->request_id());
  if (it == pending_responses_.end()) {
    Report(ValidationError::kUnexpectedResponse, *message);
    return false;
  }
  // Taken out of the map before it runs: the callback may make new calls or close this end, which
  // changes or clears the map.
  std::unique_ptr<MessageReceiver> forwarder = std::move(it->second);
  pending_responses_.erase(it);
  if (!forwarder->Accept(message)) {
    Report(ValidationError::kDeserializationFailed, *message);
    return false;
  }
  return true;
}

bool InterfaceEndpointClient::HandleRequest(Message* message) {
  if (!stub_) {
    Report(ValidationError::kUnknownMethod, *message);
    return false;
  }
  if (info_) {
    if (ValidationResult result = ValidateRequest(*info_, *message); !result.ok()) {
      Report(result.error, *message, result.field_position);
      return false;
    }
  } else if (ValidationResult header = ValidateMessageHeader(*message); !header.ok()) {
    Report(header.error, *message);
    return false;
  }
  // The implementation may destroy this client while it runs: note what a report needs first.
  const InterfaceInfo* info = info_;
  uint32_t name = message->name();
  bool accepted;
  if (message->expects_response()) {
    // The Responder gets a weak pointer because the answer may be given after this client is gone.
    // The request's id, synchronous flag and nonce go with it.
    accepted =
        stub_->AcceptWithResponder(message, Responder(GetWeakPtr(), name, message->request_id(),
                                                      message->is_sync(), message->trace_nonce()));
  } else {
    accepted = stub_->Accept(message);
  }
  if (!accepted) {
    // Report would read info_ from a client that may no longer exist, so the record is built from
    // the locals saved above.
    uint32_t ordinal = 0;
    bool known = info && info->FindMethod(name, &ordinal);
    ReportValidationError(
        {.error = known ? ValidationError::kDeserializationFailed : ValidationError::kUnknownMethod,
         .interface_name = info ? info->name : "",
         .method_ordinal = known ? std::optional<uint32_t>(ordinal) : std::nullopt,
         .is_response = false});
  }
  return accepted;
}

void InterfaceEndpointClient::Report(ValidationError error,
                                     const Message& message,
                                     uint32_t field_position) const {
  uint32_t ordinal = 0;
  // The ordinal is given only when the table knows the method name; otherwise it is left unset
  // rather than reported as 0.
  bool known = info_ && info_->FindMethod(message.name(), &ordinal);
  ReportValidationError({.error = error,
                         .interface_name = info_ ? info_->name : "",
                         .method_ordinal = known ? std::optional<uint32_t>(ordinal) : std::nullopt,
                         .is_response = message.is_response(),
                         .field_position = field_position});
}

}  // namespace ipc
