// Responder: answers one call, once.
//
// A stub gets one with every call that expects an answer and usually wraps it in the method's
// one-shot answer callback. It remembers what the answer needs: the call's message id, request
// id, trace nonce, whether the call was synchronous, and the endpoint to answer on.
//
//   ipc::MessageBuilder builder = responder.MakeResponseBuilder(16);
//   builder.payload().SetBool(8, success);
//   responder.Send(std::move(builder));
//
// A responder destroyed unanswered sends nothing (a synchronous caller then waits until its
// connection closes). Answering twice is a programming error and CHECKs. An answer whose
// endpoint is gone is dropped.
//
// Threading: used on the sequence of the endpoint that received the call.
#ifndef ENGINE_IPC_RESPONDER_H_
#define ENGINE_IPC_RESPONDER_H_

#include <cstdint>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/message_builder.h"

namespace ipc {

class InterfaceEndpointClient;

class Responder {
 public:
  Responder();
  Responder(base::WeakPtr<InterfaceEndpointClient> endpoint,
            uint32_t message_id,
            uint64_t request_id,
            bool is_sync,
            uint32_t trace_nonce);
  Responder(Responder&& other) noexcept;
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  // A builder for the answer: the call's message id, flags "is answer" (and "synchronous" when
  // the call was), an answer record of `payload_size` bytes.
  MessageBuilder MakeResponseBuilder(uint32_t payload_size) const;
  // False when the endpoint is gone (the answer is dropped).
  bool Send(MessageBuilder builder);

  bool is_null() const { return !armed_; }
  bool is_sync() const { return is_sync_; }
  uint64_t request_id() const { return request_id_; }

 private:
  base::WeakPtr<InterfaceEndpointClient> endpoint_;
  uint32_t message_id_ = 0;
  uint64_t request_id_ = 0;
  bool is_sync_ = false;
  uint32_t trace_nonce_ = 0;
  // True from construction with an endpoint until the answer is sent.
  bool armed_ = false;
  bool answered_ = false;
};

}  // namespace ipc

#endif  // ENGINE_IPC_RESPONDER_H_
