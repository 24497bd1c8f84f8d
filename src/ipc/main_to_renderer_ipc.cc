/*
 * Turns MainToRendererIpc calls into messages on the sending side and back into calls on an
 * implementation at the receiving side. The proxy sizes a record, fills it and hands it to the
 * client; the stub picks the method by message id, reads the parameters and only then calls the
 * implementation. Writers, readers and layout tables must agree on the same offsets and sizes, so
 * a change to a record has to be made in all of them together.
 */
#include "src/ipc/main_to_renderer_ipc.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/platform_handle.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// The same offset 8 is used by SetHandle in the proxy and TakeHandle in the stub.
constexpr FieldLayout kTakeHeapSnapshotFields[] = {{.offset = 8, .kind = FieldKind::kHandle}};
constexpr RecordLayout kTakeHeapSnapshotParams{.size = 16, .fields = kTakeHeapSnapshotFields};

// Only TakeHeapSnapshot names a response record. That goes with its kMessageExpectsResponse flag
// in the proxy and its handling in AcceptWithResponder; the other two are sent with flags 0 and
// handled in Accept.
constexpr ipc::MethodInfo kMethods[] = {
    {.name = "DeliverMessage",
     .id = MainToRendererIpc::kDeliverMessageId,
     .params = &kChannelMessageLayout},
    {.name = "DeliverPortMessage",
     .id = MainToRendererIpc::kDeliverPortMessageId,
     .params = &kPortMessageLayout},
    {.name = "TakeHeapSnapshot",
     .id = MainToRendererIpc::kTakeHeapSnapshotId,
     .params = &kTakeHeapSnapshotParams,
     .response = &kBooleanAnswerLayout},
};
constexpr ipc::InterfaceInfo kInfo{.name = MainToRendererIpc::Name_, .methods = kMethods};

// The hash is a template argument, so it is computed at compile time. The full names are spelled
// out here rather than built from Name_, so renaming the interface or a method means editing them
// too.
constexpr MethodHashEntry kMethodHashes[] = {
    {MainToRendererIpc::kDeliverMessageId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.MainToRendererIpc.DeliverMessage")>},
    {MainToRendererIpc::kDeliverPortMessageId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.MainToRendererIpc.DeliverPortMessage")>},
    {MainToRendererIpc::kTakeHeapSnapshotId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.MainToRendererIpc.TakeHeapSnapshot")>},
};

}  // namespace

const ipc::InterfaceInfo& MainToRendererIpc::Info_() {
  return kInfo;
}

MethodHashRoutine MainToRendererIpc::MessageToMethodInfo_(uint32_t message_id) {
  return FindMethodHashRoutine(kMethodHashes, message_id);
}

void MainToRendererIpcProxy::DeliverMessage(bool internal,
                                            const std::string& channel,
                                            StructuredCloneMessage arguments) {
  ipc::MessageBuilder builder(kDeliverMessageId, 0, kChannelMessageSize);
  ipc::RecordWriter params = builder.payload();
  // The writer fills the builder's own payload, so this has to come before the builder is moved
  // into SendOneWay.
  WriteChannelMessage(params, internal, channel, std::move(arguments));
  SendOneWay(client_, std::move(builder));
}

void MainToRendererIpcProxy::DeliverPortMessage(const std::string& channel,
                                                TransferableMessage message) {
  ipc::MessageBuilder builder(kDeliverPortMessageId, 0, kPortMessageSize);
  ipc::RecordWriter params = builder.payload();
  WritePortMessage(params, channel, std::move(message));
  SendOneWay(client_, std::move(builder));
}

void MainToRendererIpcProxy::TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) {
  ipc::MessageBuilder builder(kTakeHeapSnapshotId, ipc::kMessageExpectsResponse,
                              kTakeHeapSnapshotParams.size);
  builder.payload().SetHandle(8, ipc::PlatformHandle(file.TakePlatformFile()));
  // ReadBooleanAnswer decodes the reply for `callback`; its counterpart is the WriteBooleanAnswer
  // that the stub passes on.
  SendCall(client_, std::move(builder), &ReadBooleanAnswer, std::move(callback));
}

bool MainToRendererIpcStub::Accept(MainToRendererIpc* impl, ipc::Message* message) {
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  switch (message->name()) {
    case MainToRendererIpc::kDeliverMessageId: {
      ChannelMessageParams read;
      if (!ReadChannelMessage(params, &read))
        return false;
      impl->DeliverMessage(read.internal, read.channel, std::move(read.arguments));
      return true;
    }
    case MainToRendererIpc::kDeliverPortMessageId: {
      std::string channel;
      TransferableMessage transferable;
      if (!ReadPortMessage(params, &channel, &transferable))
        return false;
      impl->DeliverPortMessage(channel, std::move(transferable));
      return true;
    }
    // TakeHeapSnapshot's id also ends here, because a method that answers needs a responder:
    // 0x67f9196b given to Accept returns false.
    default:
      return false;
  }
}

bool MainToRendererIpcStub::AcceptWithResponder(MainToRendererIpc* impl,
                                                ipc::Message* message,
                                                ipc::Responder responder) {
  if (message->name() != MainToRendererIpc::kTakeHeapSnapshotId)
    return false;
  ipc::PlatformHandle file = ipc::RecordReader::ForPayload(message).TakeHandle(8);
  // Refused before `responder` is moved, so the implementation is not called and no answer
  // callback exists yet.
  if (!file.is_valid())
    return false;
  impl->TakeHeapSnapshot(
      base::File(file.Release()),
      MakeAnswerCallback(std::move(responder), kSingleFieldRecordSize, &WriteBooleanAnswer));
  return true;
}

}  // namespace brindlex
