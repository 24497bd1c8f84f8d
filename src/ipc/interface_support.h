// What the proxies and stubs of the runtime's interfaces share: sending one-way messages, calls
// and synchronous calls, wrapping a responder into a method's one-shot answer callback, and the
// method-information lookup of the IPC system's diagnostics.
//
//   // proxy, a call:
//   ipc::MessageBuilder builder(kInvokeMessageId, ipc::kMessageExpectsResponse, 32);
//   ...write the parameters...
//   SendCall(client_, std::move(builder), &ReadValueAnswer, std::move(callback));
//   // stub, the answer callback handed to the implementation:
//   MakeAnswerCallback(std::move(responder), 16, &WriteValueAnswer)
//
// An answer reader reads the answer record into the value the callback takes; an answer writer
// writes that value into the answer record (interface_encoding.h has them).
//
// Threading: on the sequence of the endpoint that sends or received the call.
#ifndef SRC_IPC_INTERFACE_SUPPORT_H_
#define SRC_IPC_INTERFACE_SUPPORT_H_

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "engine/base/callback.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "engine/ipc/responder.h"

namespace brindlex {

template <typename Answer>
using AnswerReader = bool (*)(const ipc::RecordReader& record, Answer* answer);
template <typename Answer>
using AnswerWriter = void (*)(ipc::RecordWriter& record, Answer answer);

// The method-information lookup: a message id maps to a routine that gives the method's fixed
// hash (for diagnostics only); an id of another interface maps to none.
using MethodHashRoutine = uint32_t (*)();

struct MethodHashEntry {
  uint32_t message_id;
  MethodHashRoutine routine;
};

// FNV-1a over the method's qualified name: fixed, and distinct for the runtime's methods (a test
// holds them to that).
constexpr uint32_t HashMethodName(std::string_view qualified_name) {
  uint32_t hash = 2166136261u;
  for (char c : qualified_name) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

template <uint32_t kHash>
uint32_t ReturnMethodHash() {
  return kHash;
}

MethodHashRoutine FindMethodHashRoutine(std::span<const MethodHashEntry> table,
                                        uint32_t message_id);

// Sending.
void SendOneWay(ipc::InterfaceEndpointClient* client, ipc::MessageBuilder builder);

namespace internal {

// The response forwarder of a call: reads the answer and runs the caller's callback (a callback
// that is gone, or bound to an object that is, drops the answer once it is read).
template <typename Answer>
bool ForwardAnswer(AnswerReader<Answer> read,
                   base::OnceCallback<void(Answer)> callback,
                   ipc::Message* message) {
  Answer answer{};
  if (!read(ipc::RecordReader::ForPayload(message), &answer))
    return false;
  if (callback && !callback.IsCancelled())
    std::move(callback).Run(std::move(answer));
  return true;
}

// The forwarder of a synchronous call: the answer reaches `out` only when it is read whole.
template <typename Answer>
bool ReceiveSyncAnswer(AnswerReader<Answer> read,
                       Answer* out,
                       bool* received,
                       ipc::Message* message) {
  Answer answer{};
  if (!read(ipc::RecordReader::ForPayload(message), &answer))
    return false;
  *out = std::move(answer);
  *received = true;
  return true;
}

template <typename Answer>
void SendAnswer(ipc::Responder responder,
                uint32_t answer_size,
                AnswerWriter<Answer> write,
                Answer answer) {
  ipc::MessageBuilder builder = responder.MakeResponseBuilder(answer_size);
  ipc::RecordWriter record = builder.payload();
  write(record, std::move(answer));
  responder.Send(std::move(builder));
}

}  // namespace internal

// A call: the answer, once read, runs `callback`; it never runs when no answer comes (the peer
// went away, or the answer could not be read).
template <typename Answer>
void SendCall(ipc::InterfaceEndpointClient* client,
              ipc::MessageBuilder builder,
              AnswerReader<Answer> read,
              base::OnceCallback<void(Answer)> callback) {
  ipc::Message message = std::move(builder).Finish();
  client->SendMessageWithResponder(
      &message, ipc::MakeResponseForwarder(
                    base::BindOnce(&internal::ForwardAnswer<Answer>, read, std::move(callback))));
}

// A synchronous call (the builder carries the synchronous flag): blocks the calling thread until
// the answer arrives or the connection closes. True when the answer was read into `out`; false
// otherwise, with `out` left as it was.
template <typename Answer>
bool SendSyncCall(ipc::InterfaceEndpointClient* client,
                  ipc::MessageBuilder builder,
                  AnswerReader<Answer> read,
                  Answer* out) {
  ipc::Message message = std::move(builder).Finish();
  Answer answer{};
  bool received = false;
  client->SendMessageSync(
      &message, ipc::MakeResponseForwarder(base::BindOnce(&internal::ReceiveSyncAnswer<Answer>,
                                                          read, &answer, &received)));
  if (received)
    *out = std::move(answer);
  return received;
}

// The one-shot answer callback that a stub hands to the implementation: running it answers the
// call once; dropping it unrun answers nothing.
template <typename Answer>
base::OnceCallback<void(Answer)> MakeAnswerCallback(ipc::Responder responder,
                                                    uint32_t answer_size,
                                                    AnswerWriter<Answer> write) {
  return base::BindOnce(&internal::SendAnswer<Answer>, std::move(responder), answer_size, write);
}

}  // namespace brindlex

#endif  // SRC_IPC_INTERFACE_SUPPORT_H_
