/*
 * Carries the identity of one received call to its answer: MakeResponseBuilder starts a message
 * with the call's id and flags, and Send stamps it with the request id and trace nonce before
 * passing it to the endpoint. The right to answer moves with the object and is used up by Send.
 */
#include "engine/ipc/responder.h"

#include <utility>

#include "engine/ipc/interface_endpoint_client.h"

namespace ipc {

Responder::Responder() = default;

Responder::Responder(base::WeakPtr<InterfaceEndpointClient> endpoint,
                     uint32_t message_id,
                     uint64_t request_id,
                     bool is_sync,
                     uint32_t trace_nonce)
    : endpoint_(std::move(endpoint)),
      message_id_(message_id),
      request_id_(request_id),
      is_sync_(is_sync),
      trace_nonce_(trace_nonce),
      armed_(true) {}

// Disarming the source leaves one responder able to answer; Send on the emptied one fails its
// CHECK.
Responder::Responder(Responder&& other) noexcept
    : endpoint_(std::move(other.endpoint_)),
      message_id_(other.message_id_),
      request_id_(other.request_id_),
      is_sync_(other.is_sync_),
      trace_nonce_(other.trace_nonce_),
      armed_(std::exchange(other.armed_, false)),
      answered_(other.answered_) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  endpoint_ = std::move(other.endpoint_);
  message_id_ = other.message_id_;
  request_id_ = other.request_id_;
  is_sync_ = other.is_sync_;
  trace_nonce_ = other.trace_nonce_;
  armed_ = std::exchange(other.armed_, false);
  answered_ = other.answered_;
  return *this;
}

Responder::~Responder() = default;

MessageBuilder Responder::MakeResponseBuilder(uint32_t payload_size) const {
  return MessageBuilder(message_id_, kMessageIsResponse | (is_sync_ ? kMessageIsSync : 0),
                        payload_size);
}

bool Responder::Send(MessageBuilder builder) {
  // Checked before `armed_`, which is also false after an answer, so that a second answer gets the
  // more exact message.
  CHECK(!answered_) << "a call is answered once ";
  CHECK(armed_) << "answering with an empty responder ";
  answered_ = true;
  armed_ = false;
  Message message = std::move(builder).Finish();
  message.set_request_id(request_id_);
  message.set_trace_nonce(trace_nonce_);
  // The weak pointer yields null once the endpoint is gone, and the finished message is then
  // dropped.
  InterfaceEndpointClient* endpoint = endpoint_.get();
  endpoint_.reset();
  return endpoint && endpoint->SendResponse(&message);
}

}  // namespace ipc
