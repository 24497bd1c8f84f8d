/*
 * Builds and reads the two control messages of a pipe, which are sent on the control interface id.
 * Constant tables describe each record for the validator; the builders write at the offsets in
 * those tables and the readers read at them, so a layout change has to be made in all three
 * places. Each reader runs Validate before it touches a field, which covers both the form of the
 * message and its being the expected kind.
 */
#include "engine/ipc/control_messages.h"

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace ipc::internal {
namespace {

constexpr FieldLayout kPipeClosedFields[] = {
    {.offset = 8, .kind = FieldKind::kNumber},
    {.offset = 16, .kind = FieldKind::kText},
};
constexpr RecordLayout kPipeClosedParams{.size = 24, .fields = kPipeClosedFields};

// The text may be null here, unlike in the pipe-closed record, because the builder leaves it out
// when there is no reason. The boolean at 12 sits right behind the 4-byte id at 8.
constexpr FieldLayout kEndpointClosedFields[] = {
    {.offset = 8, .kind = FieldKind::kNumber},
    {.offset = 12, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kNumber},
    {.offset = 24, .kind = FieldKind::kText, .nullable = true},
};
constexpr RecordLayout kEndpointClosedParams{.size = 32, .fields = kEndpointClosedFields};

constexpr MethodInfo kControlMethods[] = {
    {.name = "PipeClosed", .id = kPipeClosedMessageId, .params = &kPipeClosedParams},
    {.name = "EndpointClosed", .id = kEndpointClosedMessageId, .params = &kEndpointClosedParams},
};
constexpr InterfaceInfo kControlInfo{.name = "brindlex.ipc.Control", .methods = kControlMethods};

// A well-formed message of the other kind passes ValidateRequest, so the name is compared as well.
// An endpoint-closed message (2) given to ReadPipeClosedMessage (1) is reported as an unknown
// method.
bool Validate(Message* message, uint32_t expected_id) {
  ValidationResult result = ValidateRequest(kControlInfo, *message);
  if (result.ok() && message->name() == expected_id)
    return true;
  uint32_t ordinal = 0;
  // An id missing from the table is reported without an ordinal, so the initial 0 is not taken for
  // a real method.
  bool known = kControlInfo.FindMethod(message->name(), &ordinal);
  ReportValidationError({.error = result.ok() ? ValidationError::kUnknownMethod : result.error,
                         .interface_name = kControlInfo.name,
                         .method_ordinal = known ? std::optional<uint32_t>(ordinal) : std::nullopt,
                         .field_position = result.field_position});
  return false;
}

}  // namespace

const InterfaceInfo& ControlInterfaceInfo() {
  return kControlInfo;
}

Message BuildPipeClosedMessage(const DisconnectReason& reason) {
  MessageBuilder builder(kPipeClosedMessageId, 0, kPipeClosedParams.size);
  RecordWriter params = builder.payload();
  params.SetUint32(8, reason.custom_reason);
  params.SetText(16, reason.description);
  Message message = std::move(builder).Finish();
  message.set_interface_id(kControlInterfaceId);
  return message;
}

Message BuildEndpointClosedMessage(uint32_t interface_id,
                                   const std::optional<DisconnectReason>& reason) {
  MessageBuilder builder(kEndpointClosedMessageId, 0, kEndpointClosedParams.size);
  RecordWriter params = builder.payload();
  params.SetUint32(8, interface_id);
  params.SetBool(12, reason.has_value());
  if (reason) {
    params.SetUint32(16, reason->custom_reason);
    params.SetText(24, reason->description);
  }
  Message message = std::move(builder).Finish();
  message.set_interface_id(kControlInterfaceId);
  return message;
}

bool ReadPipeClosedMessage(Message* message, DisconnectReason* reason) {
  if (!Validate(message, kPipeClosedMessageId))
    return false;
  RecordReader params = RecordReader::ForPayload(message);
  reason->custom_reason = params.GetUint32(8);
  return params.ReadText(16, &reason->description);
}

bool ReadEndpointClosedMessage(Message* message,
                               uint32_t* interface_id,
                               std::optional<DisconnectReason>* reason) {
  if (!Validate(message, kEndpointClosedMessageId))
    return false;
  RecordReader params = RecordReader::ForPayload(message);
  *interface_id = params.GetUint32(8);
  // Clears whatever the caller's variable held, so an old reason cannot pass for one the peer
  // gave.
  reason->reset();
  if (!params.GetBool(12))
    return true;
  // Filled as a local first: if the text cannot be read, `*reason` stays empty, though
  // `*interface_id` is already set.
  DisconnectReason given{.custom_reason = params.GetUint32(16)};
  if (!params.ReadText(24, &given.description))
    return false;
  *reason = std::move(given);
  return true;
}

}  // namespace ipc::internal
