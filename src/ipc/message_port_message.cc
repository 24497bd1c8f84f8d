#include "src/ipc/message_port_message.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {

namespace {

constexpr uint32_t kMessagePortRecordSize = kSingleFieldRecordSize;

constexpr ipc::FieldLayout kMessagePortRecordFields[] = {
    {.offset = 8, .kind = ipc::FieldKind::kRecord, .record = &kTransferableMessageLayout},
};
constexpr ipc::RecordLayout kMessagePortRecordLayout{.size = kMessagePortRecordSize,
                                                     .fields = kMessagePortRecordFields};

}  // namespace

ipc::Message EncodeMessagePortMessage(TransferableMessage message) {
  ipc::MessageBuilder builder(kMessagePortMessageId, /*flags=*/0, kMessagePortRecordSize);
  ipc::RecordWriter record = builder.payload();
  WriteTransferableMessage(record, 8, std::move(message));
  return std::move(builder).Finish();
}

bool DecodeMessagePortMessage(ipc::Message* message, TransferableMessage* out) {
  if (!ipc::ValidateMessageHeader(*message).ok() || message->name() != kMessagePortMessageId ||
      message->flags() != 0 || message->interface_id() != 0) {
    return false;
  }
  if (!ipc::ValidateRecord(kMessagePortRecordLayout, *message, message->payload_offset()).ok())
    return false;
  return ReadTransferableMessage(ipc::RecordReader::ForPayload(message), 8, out);
}

}  // namespace brindlex
