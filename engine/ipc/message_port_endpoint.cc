/*
 * Runs a script port over a Connector: messages sent go straight to it, and messages received are
 * passed to the client. Entangle() lends the descriptor's pipe to the connector and Disentangle()
 * puts it back. Each change of state ends in UpdatePin(), which tells the client only of real
 * changes.
 */
#include "engine/ipc/message_port_endpoint.h"

#include <utility>

namespace ipc {

MessagePortEndpoint::MessagePortEndpoint(Client* client) : client_(client) {}

MessagePortEndpoint::~MessagePortEndpoint() {
  // The client hears nothing now: it may be half destroyed itself.
  weak_factory_.InvalidateWeakPtrs();
  connector_.reset();
  descriptor_.Reset();
}

bool MessagePortEndpoint::IsEntangled() const {
  return connector_ && connector_->is_valid() && !connector_->encountered_error();
}

void MessagePortEndpoint::Entangle(MessagePortDescriptor descriptor) {
  descriptor_.Reset();
  descriptor_ = std::move(descriptor);
  connector_ = std::make_unique<Connector>(descriptor_.TakeHandleToEntangle());
  if (!started_)
    connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  connector_->set_connection_error_handler(
      base::BindOnce(&MessagePortEndpoint::Close, weak_factory_.GetWeakPtr()));
  UpdatePin();
}

MessagePortDescriptor MessagePortEndpoint::Disentangle() {
  if (connector_) {
    // The pipe is taken out before the connector is destroyed, so it survives for the next holder.
    descriptor_.GiveDisentangledHandle(connector_->PassMessagePipe());
    connector_.reset();
  }
  UpdatePin();
  return std::move(descriptor_);
}

void MessagePortEndpoint::Start() {
  if (closed_ || !IsEntangled() || started_)
    return;
  started_ = true;
  // The client is told to pin before delivery resumes, so the script object is already held when
  // messages arrive.
  UpdatePin();
  connector_->ResumeIncomingMethodCallProcessing();
}

void MessagePortEndpoint::Pause() {
  if (closed_ || !IsEntangled() || !started_)
    return;
  started_ = false;
  connector_->PauseIncomingMethodCallProcessing();
  UpdatePin();
}

void MessagePortEndpoint::Close() {
  if (closed_)
    return;
  if (IsEntangled())
    Disentangle().Reset();
  // A port whose peer broke keeps a connector that has failed; it goes too.
  connector_.reset();
  descriptor_.Reset();
  // Set before the client is called, so a nested Close() returns at once. OnPortClosed() comes
  // last because the client may destroy the endpoint in it.
  closed_ = true;
  UpdatePin();
  client_->OnPortClosed();
}

bool MessagePortEndpoint::Send(Message message) {
  if (closed_ || !IsEntangled())
    return false;
  return connector_->Accept(&message);
}

bool MessagePortEndpoint::Accept(Message* message) {
  return client_->OnPortMessage(message);
}

void MessagePortEndpoint::UpdatePin() {
  // Closing a started, entangled port gets here twice: Disentangle() reports false, then Close()
  // finds nothing changed.
  const bool pinned = started_ && !closed_ && IsEntangled();
  if (pinned == pinned_)
    return;
  pinned_ = pinned;
  client_->OnPortPinChanged(pinned);
}

}  // namespace ipc
