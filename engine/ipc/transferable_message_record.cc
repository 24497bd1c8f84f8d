/*
 * Writes and reads the nested records that carry an encoded value, its sender's id and the message
 * ports sent along. Encoding builds the port message from the outside in: payload record,
 * transferable record, then the cloneable record followed by the port list. Decoding checks the
 * header and the whole record against the layouts before it reads in the same order and takes the
 * ports out. The layouts, the writers and the readers repeat the same offsets and must agree.
 */
#include "engine/ipc/transferable_message_record.h"

#include <cstring>
#include <random>
#include <utility>

namespace ipc {
namespace {

constexpr FieldLayout kCloneableMessageFields[] = {
    {.offset = 8, .kind = FieldKind::kBytes},
    {.offset = 16, .kind = FieldKind::kNumber},
    {.offset = 24, .kind = FieldKind::kNumber},
};
// Takes the addresses of layouts that are defined further down or elsewhere. Only the addresses
// are needed here, so these tables are still compile-time constants.
constexpr FieldLayout kTransferableMessageFields[] = {
    {.offset = 8, .kind = FieldKind::kRecord, .record = &kCloneableMessageLayout},
    {.offset = 16,
     .kind = FieldKind::kList,
     .record = &kMessagePortDescriptorLayout,
     .element = FieldKind::kRecord},
};

constexpr uint32_t kPortMessageRecordSize = 16;
constexpr FieldLayout kPortMessageFields[] = {
    {.offset = 8, .kind = FieldKind::kRecord, .record = &kTransferableMessageLayout},
};
constexpr RecordLayout kPortMessageRecordLayout{.size = kPortMessageRecordSize,
                                                .fields = kPortMessageFields};

AgentClusterId MakeRandomAgentClusterId() {
  // The id only tells agent clusters apart; it guards nothing, so the kernel's random source
  // through std::random_device is enough.
  std::random_device source;
  AgentClusterId id;
  // Fills the 16 bytes with four 32-bit words, at offsets 0, 4, 8 and 12.
  for (size_t i = 0; i < id.size(); i += sizeof(uint32_t)) {
    const uint32_t word = source();
    std::memcpy(id.data() + i, &word, sizeof(word));
  }
  return id;
}

// The sender's agent cluster id travels as two 64-bit numbers, its bytes in order.
void WriteAgentClusterId(RecordWriter& clone, const AgentClusterId& id) {
  uint64_t halves[2];
  // Copying the bytes instead of assembling numbers by shifts keeps their order in memory;
  // ReadCloneRecord() undoes it with the same copy in the other direction.
  std::memcpy(halves, id.data(), sizeof(halves));
  clone.SetUint64(16, halves[0]);
  clone.SetUint64(24, halves[1]);
}

// Shared by both public forms. The type of `value` selects the WriteCloneRecord() overload: a span
// is copied into the message, a MessageSegment is adopted.
template <typename Value>
Message EncodePortMessageOf(Value value,
                            const AgentClusterId& sender,
                            std::vector<MessagePortDescriptor> ports) {
  MessageBuilder builder(kPortMessageId, /*flags=*/0, kPortMessageRecordSize);
  RecordWriter record = builder.payload();
  WriteTransferableRecord(
      record, 8,
      [&](RecordWriter& transferable) {
        // Moves the value out of the enclosing function, so this lambda may run only once, as
        // WriteTransferableRecord() does. It runs before the port list is written, which keeps the
        // objects in the order validation visits them.
        WriteCloneRecord(transferable, 8, std::move(value), sender);
      },
      std::move(ports));
  return std::move(builder).Finish();
}

}  // namespace

const AgentClusterId& GetProcessAgentClusterId() {
  // A function-local static is initialised once even when several threads make the first call
  // together, so they all see the same id.
  static const AgentClusterId id = MakeRandomAgentClusterId();
  return id;
}

// constinit makes the compiler reject a run-time initialiser, so the layout is ready before any
// dynamic initialisation in other files could use it.
constinit const RecordLayout kCloneableMessageLayout{.size = kCloneableMessageSize,
                                                     .fields = kCloneableMessageFields};
constinit const RecordLayout kTransferableMessageLayout{.size = kTransferableMessageSize,
                                                        .fields = kTransferableMessageFields};

void WriteCloneRecord(RecordWriter& record,
                      uint32_t field,
                      std::span<const uint8_t> value,
                      const AgentClusterId& sender) {
  RecordWriter clone = record.SetRecord(field, kCloneableMessageSize);
  clone.SetBytes(8, value);
  WriteAgentClusterId(clone, sender);
}

void WriteCloneRecord(RecordWriter& record,
                      uint32_t field,
                      MessageSegment value,
                      const AgentClusterId& sender) {
  RecordWriter clone = record.SetRecord(field, kCloneableMessageSize);
  clone.AdoptBytes(8, std::move(value));
  WriteAgentClusterId(clone, sender);
}

bool ReadCloneRecord(const RecordReader& record,
                     uint32_t field,
                     std::span<const uint8_t>* value,
                     AgentClusterId* sender) {
  RecordReader clone;
  // A shorter record is a sender's mistake that validation refuses; reading stays safe without.
  if (!record.ReadRecord(field, &clone) || clone.num_bytes() < kCloneableMessageSize ||
      !clone.ReadBytesView(8, value)) {
    return false;
  }
  const uint64_t halves[2] = {clone.GetUint64(16), clone.GetUint64(24)};
  std::memcpy(sender->data(), halves, sizeof(halves));
  return true;
}

// On false the outputs must not be used: `value` and `sender` may already be set when the list
// cannot be read, and `ports` may be partly filled when a later descriptor fails.
bool ReadTransferableRecord(const RecordReader& record,
                            uint32_t field,
                            std::span<const uint8_t>* value,
                            AgentClusterId* sender,
                            std::vector<MessagePortDescriptor>* ports) {
  RecordReader transferable;
  ListReader list;
  if (!record.ReadRecord(field, &transferable) ||
      transferable.num_bytes() < kTransferableMessageSize ||
      !ReadCloneRecord(transferable, 8, value, sender) || !transferable.ReadList(16, &list)) {
    return false;
  }
  // Clearing first makes the resize create fresh descriptors, so nothing the caller left in the
  // vector survives next to the ports read here.
  ports->clear();
  ports->resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    if (!MessagePortDescriptor::ReadFromListElement(list, i, &(*ports)[i]))
      return false;
  }
  return true;
}

Message EncodePortMessage(std::span<const uint8_t> value,
                          const AgentClusterId& sender,
                          std::vector<MessagePortDescriptor> ports) {
  return EncodePortMessageOf(value, sender, std::move(ports));
}

Message EncodePortMessage(MessageSegment value,
                          const AgentClusterId& sender,
                          std::vector<MessagePortDescriptor> ports) {
  return EncodePortMessageOf(std::move(value), sender, std::move(ports));
}

bool DecodePortMessage(Message* message,
                       std::span<const uint8_t>* value,
                       AgentClusterId* sender,
                       std::vector<MessagePortDescriptor>* ports) {
  // The header is validated before its fields are relied on. Nonzero flags are refused, so a
  // message that expects a response never passes as a port message.
  if (!ValidateMessageHeader(*message).ok() || message->name() != kPortMessageId ||
      message->flags() != 0 || message->interface_id() != 0) {
    return false;
  }
  // Validation comes before reading because reading moves pipes out of the message; a message
  // refused here still has its handles.
  if (!ValidateRecord(kPortMessageRecordLayout, *message, message->payload_offset()).ok())
    return false;
  return ReadTransferableRecord(RecordReader::ForPayload(message), 8, value, sender, ports);
}

}  // namespace ipc
