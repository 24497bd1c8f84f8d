/*
 * Carries the renderer's channel calls to the main process: the proxy encodes each call into a
 * message, and the stub decodes it and calls the implementation. Methods without an answer go
 * through SendOneWay and Accept; those with one go through SendCall or SendSyncCall and
 * AcceptWithResponder, where a callback built around the responder sends the value back. Three of
 * the methods share one parameter record, so they also share one encoding helper. The layout
 * tables, the writers and the readers have to describe the same records.
 */
#include "src/ipc/renderer_to_main_ipc.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/base/trace_event.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// The text at 8 and the nested record at 16 are written by SendToEmbedder and read back in Accept
// at these same offsets. Unlike the channel message, this record has no `internal` field.
constexpr FieldLayout kSendToEmbedderFields[] = {
    {.offset = 8, .kind = FieldKind::kText},
    {.offset = 16, .kind = FieldKind::kRecord, .record = &kCloneableMessageLayout},
};
constexpr RecordLayout kSendToEmbedderParams{.size = 24, .fields = kSendToEmbedderFields};

// InvokeMessage and SendMessageSync have the same parameter and response records and differ here
// only in `.sync`. The entries with a response are exactly the ids that AcceptWithResponder takes.
constexpr ipc::MethodInfo kMethods[] = {
    {.name = "SendMessage",
     .id = RendererToMainIpc::kSendMessageId,
     .params = &kChannelMessageLayout},
    {.name = "InvokeMessage",
     .id = RendererToMainIpc::kInvokeMessageId,
     .params = &kChannelMessageLayout,
     .response = &kValueAnswerLayout},
    {.name = "PostPortMessage",
     .id = RendererToMainIpc::kPostPortMessageId,
     .params = &kPortMessageLayout},
    {.name = "SendMessageSync",
     .id = RendererToMainIpc::kSendMessageSyncId,
     .params = &kChannelMessageLayout,
     .response = &kValueAnswerLayout,
     .sync = true},
    {.name = "SendToEmbedder",
     .id = RendererToMainIpc::kSendToEmbedderId,
     .params = &kSendToEmbedderParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = RendererToMainIpc::Name_, .methods = kMethods};

// Each id is paired with a function instantiated on its method's hash, which MessageToMethodInfo_
// looks up. A new method needs an entry here as well as in kMethods.
constexpr MethodHashEntry kMethodHashes[] = {
    {RendererToMainIpc::kSendMessageId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.RendererToMainIpc.SendMessage")>},
    {RendererToMainIpc::kInvokeMessageId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.RendererToMainIpc.InvokeMessage")>},
    {RendererToMainIpc::kPostPortMessageId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.RendererToMainIpc.PostPortMessage")>},
    {RendererToMainIpc::kSendMessageSyncId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.RendererToMainIpc.SendMessageSync")>},
    {RendererToMainIpc::kSendToEmbedderId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.RendererToMainIpc.SendToEmbedder")>},
};

// Shared by SendMessage, InvokeMessage and both forms of SendMessageSync, whose messages differ
// only in id and flags. The caller must pass flags that suit the way it sends the result: 0 for
// SendOneWay, kMessageExpectsResponse for SendCall, and kMessageIsSync added for SendSyncCall.
ipc::MessageBuilder ChannelMessage(uint32_t id,
                                   uint32_t flags,
                                   bool internal,
                                   const std::string& channel,
                                   StructuredCloneMessage arguments) {
  ipc::MessageBuilder builder(id, flags, kChannelMessageSize);
  ipc::RecordWriter params = builder.payload();
  WriteChannelMessage(params, internal, channel, std::move(arguments));
  return builder;
}

}  // namespace

const ipc::InterfaceInfo& RendererToMainIpc::Info_() {
  return kInfo;
}

MethodHashRoutine RendererToMainIpc::MessageToMethodInfo_(uint32_t message_id) {
  return FindMethodHashRoutine(kMethodHashes, message_id);
}

// Not pure virtual, so that an implementation in the main process need only override the callback
// form. The proxy overrides this one; reaching the base version means a synchronous call was made
// directly on an implementation. `result` is left untouched.
bool RendererToMainIpc::SendMessageSync(bool internal,
                                        const std::string& channel,
                                        StructuredCloneMessage arguments,
                                        StructuredCloneMessage* result) {
  NOTREACHED() << "only proxies make synchronous calls ";
  return false;
}

void RendererToMainIpcProxy::SendMessage(bool internal,
                                         const std::string& channel,
                                         StructuredCloneMessage arguments) {
  SendOneWay(client_, ChannelMessage(kSendMessageId, 0, internal, channel, std::move(arguments)));
}

void RendererToMainIpcProxy::InvokeMessage(bool internal,
                                           const std::string& channel,
                                           StructuredCloneMessage arguments,
                                           InvokeMessageCallback callback) {
  // The reply is decoded by ReadValueAnswer, which mirrors the WriteValueAnswer used by the stub.
  SendCall(client_,
           ChannelMessage(kInvokeMessageId, ipc::kMessageExpectsResponse, internal, channel,
                          std::move(arguments)),
           &ReadValueAnswer, std::move(callback));
}

void RendererToMainIpcProxy::PostPortMessage(const std::string& channel,
                                             TransferableMessage message) {
  ipc::MessageBuilder builder(kPostPortMessageId, 0, kPortMessageSize);
  ipc::RecordWriter params = builder.payload();
  WritePortMessage(params, channel, std::move(message));
  SendOneWay(client_, std::move(builder));
}

// The form without waiting: it uses the same id as the blocking overload but leaves out
// kMessageIsSync and goes through SendCall, so the answer arrives in `callback`. The stub handles
// both alike, since it looks only at the id.
void RendererToMainIpcProxy::SendMessageSync(bool internal,
                                             const std::string& channel,
                                             StructuredCloneMessage arguments,
                                             SendMessageSyncCallback callback) {
  SendCall(client_,
           ChannelMessage(kSendMessageSyncId, ipc::kMessageExpectsResponse, internal, channel,
                          std::move(arguments)),
           &ReadValueAnswer, std::move(callback));
}

bool RendererToMainIpcProxy::SendMessageSync(bool internal,
                                             const std::string& channel,
                                             StructuredCloneMessage arguments,
                                             StructuredCloneMessage* result) {
  // The calling thread waits for the whole round trip.
  TRACE_EVENT1("ipc", "RendererToMainIpc::SendMessageSync", "channel", channel);
  // Both flags are needed: the message expects an answer, and it is also marked as synchronous.
  // The answer is read into `result` rather than given to a callback.
  return SendSyncCall(
      client_,
      ChannelMessage(kSendMessageSyncId, ipc::kMessageExpectsResponse | ipc::kMessageIsSync,
                     internal, channel, std::move(arguments)),
      &ReadValueAnswer, result);
}

void RendererToMainIpcProxy::SendToEmbedder(const std::string& channel,
                                            StructuredCloneMessage arguments) {
  ipc::MessageBuilder builder(kSendToEmbedderId, 0, kSendToEmbedderParams.size);
  ipc::RecordWriter params = builder.payload();
  // Written field by field because the shared channel record does not fit: here the channel is at
  // 8 and the arguments at 16, not at 16 and 24.
  params.SetText(8, channel);
  WriteCloneMessage(params, 16, std::move(arguments));
  SendOneWay(client_, std::move(builder));
}

bool RendererToMainIpcStub::Accept(RendererToMainIpc* impl, ipc::Message* message) {
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  switch (message->name()) {
    case RendererToMainIpc::kSendMessageId: {
      ChannelMessageParams read;
      if (!ReadChannelMessage(params, &read))
        return false;
      impl->SendMessage(read.internal, read.channel, std::move(read.arguments));
      return true;
    }
    case RendererToMainIpc::kPostPortMessageId: {
      std::string channel;
      TransferableMessage transferable;
      if (!ReadPortMessage(params, &channel, &transferable))
        return false;
      impl->PostPortMessage(channel, std::move(transferable));
      return true;
    }
    case RendererToMainIpc::kSendToEmbedderId: {
      std::string channel;
      StructuredCloneMessage arguments;
      // The channel is read first, and a failure there skips the arguments. The implementation is
      // called only when both have been read.
      if (!params.ReadText(8, &channel) || !ReadCloneMessage(params, 16, &arguments))
        return false;
      impl->SendToEmbedder(channel, std::move(arguments));
      return true;
    }
    // InvokeMessage and SendMessageSync ids fall through to here too, since they cannot be
    // answered without a responder.
    default:
      return false;
  }
}

bool RendererToMainIpcStub::AcceptWithResponder(RendererToMainIpc* impl,
                                                ipc::Message* message,
                                                ipc::Responder responder) {
  uint32_t id = message->name();
  // Checked before the payload is read, and it leaves just two possible ids, which is why the
  // plain else further down can only mean SendMessageSync.
  if (id != RendererToMainIpc::kInvokeMessageId && id != RendererToMainIpc::kSendMessageSyncId)
    return false;
  ChannelMessageParams read;
  if (!ReadChannelMessage(ipc::RecordReader::ForPayload(message), &read))
    return false;
  // Made only once the record has been read, so a record that fails leaves `responder` unmoved.
  // One callback serves both methods because both answer with a single value.
  auto answer = MakeAnswerCallback(std::move(responder), kSingleFieldRecordSize, &WriteValueAnswer);
  if (id == RendererToMainIpc::kInvokeMessageId)
    impl->InvokeMessage(read.internal, read.channel, std::move(read.arguments), std::move(answer));
  else
    impl->SendMessageSync(read.internal, read.channel, std::move(read.arguments),
                          std::move(answer));
  return true;
}

}  // namespace brindlex
