/*
 * Converts the runtime's shared value types to and from the fixed-offset records that IPC messages
 * carry. Each layout table states the offsets and kinds that the matching writer and reader use,
 * so the three have to change together. Larger records are built from smaller ones: a region nests
 * a rectangle, and the channel and port messages nest the engine's value records. Serialised
 * values take a special path: an outgoing message may give up its buffer, and an incoming one is
 * viewed inside the received IPC message, which it keeps alive. Readers return false as soon as a
 * nested read fails, so callers must check the result before using the output.
 */
#include "src/ipc/interface_encoding.h"

#include <cstring>
#include <span>
#include <utility>

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::ListReader;
using ipc::ListWriter;
using ipc::RecordLayout;
using ipc::RecordReader;
using ipc::RecordWriter;

// Both rectangles: four 32-bit numbers.
constexpr FieldLayout kRectangleFields[] = {
    {.offset = 8, .kind = FieldKind::kNumber},
    {.offset = 12, .kind = FieldKind::kNumber},
    {.offset = 16, .kind = FieldKind::kNumber},
    {.offset = 20, .kind = FieldKind::kNumber},
};
// The bool takes the slot from 8 to 15 although it needs one bit, because the record field after
// it starts on an 8-byte boundary. The end is 16 + 8 = 24, which is kDraggableRegionSize.
constexpr FieldLayout kDraggableRegionFields[] = {
    {.offset = 8, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kRecord, .record = &kIntegerRectangleLayout},
};
// Six 8-byte slots after the 8-byte header give 8 + 6 * 8 = 56, the value of
// kUtilityScriptParamsSize. A new field would go at offset 56 and raise that size to 64.
constexpr FieldLayout kUtilityScriptParamsFields[] = {
    {.offset = 8, .kind = FieldKind::kText16},
    {.offset = 16, .kind = FieldKind::kList, .element = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kList, .element = FieldKind::kText},
    {.offset = 32, .kind = FieldKind::kRecord, .record = &ipc::kMessagePortDescriptorLayout},
    {.offset = 40, .kind = FieldKind::kInterfaceEndpoint},
    {.offset = 48, .kind = FieldKind::kInterfaceEndpoint},
};
// The arguments field points to the engine's cloneable layout, so validation follows it into the
// nested value.
constexpr FieldLayout kChannelMessageFields[] = {
    {.offset = 8, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kRecord, .record = &kCloneableMessageLayout},
};
constexpr FieldLayout kPortMessageFields[] = {
    {.offset = 8, .kind = FieldKind::kText},
    {.offset = 16, .kind = FieldKind::kRecord, .record = &kTransferableMessageLayout},
};
constexpr FieldLayout kValueAnswerFields[] = {
    {.offset = 8, .kind = FieldKind::kRecord, .record = &kCloneableMessageLayout},
};
constexpr FieldLayout kBooleanAnswerFields[] = {{.offset = 8, .kind = FieldKind::kBool}};
constexpr FieldLayout kNumberRecordFields[] = {{.offset = 8, .kind = FieldKind::kNumber}};

// The record that `field` points to, which must be at least `size` bytes (a shorter one is a
// sender's mistake that validation refuses; the readers here stay safe without it).
bool ReadSizedRecord(const RecordReader& record,
                     uint32_t field,
                     uint32_t size,
                     RecordReader* nested) {
  // The size is looked at only once the nested record has been read. A longer record passes: for a
  // required 24 bytes, 32 is accepted and 16 is refused.
  return record.ReadRecord(field, nested) && nested->num_bytes() >= size;
}

// True when the message's view covers exactly the bytes it owns, so that handing those over
// hands over the value.
bool OwnsItsView(const StructuredCloneMessage& message) {
  // An empty owned buffer gives false, so an empty value is written by the copying path. Both
  // start and length must match: a view of the first 10 bytes of a 100-byte buffer has the same
  // start but must not send all 100.
  return !message.owned_encoded_message.empty() &&
         message.encoded_message.data() == message.owned_encoded_message.data() &&
         message.encoded_message.size() == message.owned_encoded_message.size();
}

// The value's bytes as the record writer takes them: adopted when the message owns exactly
// them (a malloc()ed buffer keeps its bytes where they are when the object holding it moves),
// else copied.
void WriteCloneRecordOf(RecordWriter& record, uint32_t field, StructuredCloneMessage&& message) {
  if (!OwnsItsView(message)) {
    // This path also serves a message that was itself received, since ViewReceivedValue leaves its
    // owned buffer empty and the bytes belong to another IPC message.
    ipc::WriteCloneRecord(record, field, message.encoded_message, message.sender_agent_cluster_id);
    return;
  }
  // The view is cleared before its buffer is moved away, so the message does not keep a span over
  // bytes it no longer owns.
  message.encoded_message = {};
  // The segment takes the buffer and asks the function for the span of the buffer it keeps, so the
  // span is taken from the adopted object and not from the old message.
  ipc::WriteCloneRecord(
      record, field,
      ipc::MessageSegment::Adopt(std::move(message.owned_encoded_message),
                                 [](const MessageByteBuffer& kept) { return kept.bytes(); }),
      message.sender_agent_cluster_id);
}

// Points `message` at the value's bytes where they arrived: the IPC message's buffer is shared,
// not copied (a megabyte value would otherwise be copied once more before it is even read).
void ViewReceivedValue(const RecordReader& record,
                       std::span<const uint8_t> bytes,
                       StructuredCloneMessage* message) {
  // Clearing the owned buffer drops bytes left from an earlier use of the message. It also makes
  // OwnsItsView false, so sending this value on copies it instead of trying to adopt shared bytes.
  message->owned_encoded_message = {};
  // The share of the IPC message must live as long as the view set on the next line, because
  // `bytes` points into that message.
  message->encoded_message_owner = record.ShareMessageBytes();
  message->encoded_message = bytes;
}

}  // namespace

// These definitions have constant initialisation, enforced by constinit, so tables in other source
// files can point at them without depending on the order in which files are initialised. The field
// tables may take the address of a layout defined further down, since the header declares it.
constinit const RecordLayout kEmptyRecordLayout{.size = kEmptyRecordSize};
constinit const RecordLayout kFloatRectangleLayout{.size = kRectangleSize,
                                                   .fields = kRectangleFields};
constinit const RecordLayout kIntegerRectangleLayout{.size = kRectangleSize,
                                                     .fields = kRectangleFields};
constinit const RecordLayout kDraggableRegionLayout{.size = kDraggableRegionSize,
                                                    .fields = kDraggableRegionFields};
constinit const RecordLayout kUtilityScriptParamsLayout{.size = kUtilityScriptParamsSize,
                                                        .fields = kUtilityScriptParamsFields};
constinit const RecordLayout kChannelMessageLayout{.size = kChannelMessageSize,
                                                   .fields = kChannelMessageFields};
constinit const RecordLayout kPortMessageLayout{.size = kPortMessageSize,
                                                .fields = kPortMessageFields};
constinit const RecordLayout kValueAnswerLayout{.size = kSingleFieldRecordSize,
                                                .fields = kValueAnswerFields};
constinit const RecordLayout kBooleanAnswerLayout{.size = kSingleFieldRecordSize,
                                                  .fields = kBooleanAnswerFields};
constinit const RecordLayout kNumberRecordLayout{.size = kSingleFieldRecordSize,
                                                 .fields = kNumberRecordFields};

// The caller keeps its message, so the bytes are copied even when the message owns them.
void WriteCloneMessage(RecordWriter& record,
                       uint32_t field,
                       const StructuredCloneMessage& message) {
  ipc::WriteCloneRecord(record, field, message.encoded_message, message.sender_agent_cluster_id);
}

void WriteCloneMessage(RecordWriter& record, uint32_t field, StructuredCloneMessage&& message) {
  WriteCloneRecordOf(record, field, std::move(message));
}

// The sender's cluster id is read straight into `message`, but the view and its owner are set only
// after the record has been read successfully.
bool ReadCloneMessage(const RecordReader& record, uint32_t field, StructuredCloneMessage* message) {
  std::span<const uint8_t> bytes;
  if (!ipc::ReadCloneRecord(record, field, &bytes, &message->sender_agent_cluster_id))
    return false;
  ViewReceivedValue(record, bytes, message);
  return true;
}

void WriteTransferableMessage(RecordWriter& record, uint32_t field, TransferableMessage message) {
  // TakePorts() is evaluated as an argument, before the callback can run and move the inner value
  // out of `message`. The callback captures by reference, which works because it is used during
  // this call.
  ipc::WriteTransferableRecord(
      record, field,
      [&](RecordWriter& transferable) {
        // Offset 8 is where the value sits inside the engine's transferable record, not inside the
        // record passed to this function.
        WriteCloneRecordOf(transferable, 8, std::move(message.message));
      },
      message.TakePorts());
}

bool ReadTransferableMessage(const RecordReader& record,
                             uint32_t field,
                             TransferableMessage* message) {
  std::span<const uint8_t> bytes;
  // The ports go directly into the output, while the value's bytes come back as a span that still
  // needs an owner, which ViewReceivedValue supplies.
  if (!ipc::ReadTransferableRecord(record, field, &bytes, &message->message.sender_agent_cluster_id,
                                   &message->ports)) {
    return false;
  }
  ViewReceivedValue(record, bytes, &message->message);
  return true;
}

// The nested record has an 8-byte header and four 4-byte numbers, 8 + 4 * 4 = 24, so the last
// field at offset 20 ends exactly at kRectangleSize.
void WriteFloatRectangle(RecordWriter& record, uint32_t field, const gfx::RectF& rect) {
  RecordWriter fields = record.SetRecord(field, kRectangleSize);
  fields.SetFloat(8, rect.x());
  fields.SetFloat(12, rect.y());
  fields.SetFloat(16, rect.width());
  fields.SetFloat(20, rect.height());
}

bool ReadFloatRectangle(const RecordReader& record, uint32_t field, gfx::RectF* rect) {
  RecordReader fields;
  if (!ReadSizedRecord(record, field, kRectangleSize, &fields))
    return false;
  float width = fields.GetFloat(16);
  float height = fields.GetFloat(20);
  // Zero is allowed, so an empty rectangle is read successfully. The check comes before `rect` is
  // assigned, so a refused size leaves the caller's rectangle as it was.
  if (width < 0 || height < 0)
    return false;
  *rect = gfx::RectF(fields.GetFloat(8), fields.GetFloat(12), width, height);
  return true;
}

void WriteIntegerRectangle(RecordWriter& record, uint32_t field, const gfx::Rect& rect) {
  RecordWriter fields = record.SetRecord(field, kRectangleSize);
  fields.SetInt32(8, rect.x());
  fields.SetInt32(12, rect.y());
  fields.SetInt32(16, rect.width());
  fields.SetInt32(20, rect.height());
}

// Follows the float reader step for step, but takes the four numbers as signed 32-bit values. A
// negative x or y is valid, and only the width and height are tested.
bool ReadIntegerRectangle(const RecordReader& record, uint32_t field, gfx::Rect* rect) {
  RecordReader fields;
  if (!ReadSizedRecord(record, field, kRectangleSize, &fields))
    return false;
  int32_t width = fields.GetInt32(16);
  int32_t height = fields.GetInt32(20);
  if (width < 0 || height < 0)
    return false;
  *rect = gfx::Rect(fields.GetInt32(8), fields.GetInt32(12), width, height);
  return true;
}

void WriteTextList(RecordWriter& record, uint32_t field, const std::vector<std::string>& list) {
  ListWriter elements = record.SetList(field, list.size());
  for (size_t i = 0; i < list.size(); ++i)
    elements.SetText(i, list[i]);
}

// An empty list succeeds and leaves an empty vector. The vector is sized first so that each text
// is read straight into its element, which means a failure part-way leaves earlier elements
// filled.
bool ReadTextList(const RecordReader& record, uint32_t field, std::vector<std::string>* list) {
  ListReader elements;
  if (!record.ReadList(field, &elements))
    return false;
  list->resize(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements.ReadText(i, &(*list)[i]))
      return false;
  }
  return true;
}

// The 16-bit form needs its own element calls, because the lists in UtilityScriptParams hold the
// other text kind and the two encodings are not interchangeable.
void WriteText16List(RecordWriter& record,
                     uint32_t field,
                     const std::vector<std::u16string>& list) {
  ListWriter elements = record.SetList(field, list.size());
  for (size_t i = 0; i < list.size(); ++i)
    elements.SetText16(i, list[i]);
}

bool ReadText16List(const RecordReader& record, uint32_t field, std::vector<std::u16string>* list) {
  ListReader elements;
  if (!record.ReadList(field, &elements))
    return false;
  list->resize(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!elements.ReadText16(i, &(*list)[i]))
      return false;
  }
  return true;
}

// Each element is a record that in turn holds a rectangle record. A draggable region at 10, 0 of
// size 200 by 30 puts true at offset 8 of its own record, and 10, 0, 200 and 30 at offsets 8, 12,
// 16 and 20 of the rectangle.
void WriteDraggableRegions(RecordWriter& record,
                           uint32_t field,
                           const std::vector<DraggableRegion>& regions) {
  ListWriter elements = record.SetList(field, regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    const DraggableRegion& region = regions[i];
    RecordWriter fields = elements.SetRecord(i, kDraggableRegionSize);
    fields.SetBool(8, region.draggable);
    WriteIntegerRectangle(fields, 16, gfx::Rect(region.x, region.y, region.width, region.height));
  }
}

bool ReadDraggableRegions(const RecordReader& record,
                          uint32_t field,
                          std::vector<DraggableRegion>* regions) {
  ListReader elements;
  if (!record.ReadList(field, &elements))
    return false;
  regions->resize(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    RecordReader fields;
    gfx::Rect bounds;
    // List elements do not go through ReadSizedRecord, so the size test is repeated here. It comes
    // before the reads at offsets 16 and 8, which need the full 24 bytes.
    if (!elements.ReadRecord(i, &fields) || fields.num_bytes() < kDraggableRegionSize ||
        !ReadIntegerRectangle(fields, 16, &bounds))
      return false;
    (*regions)[i] = {.draggable = fields.GetBool(8),
                     .x = bounds.x(),
                     .y = bounds.y(),
                     .width = bounds.width(),
                     .height = bounds.height()};
  }
  return true;
}

// Taken by value because the port and both pipes are moved out of it. A caller that still needs
// them cannot get them back after this call.
void WriteUtilityScriptParams(RecordWriter& record, uint32_t field, UtilityScriptParams params) {
  RecordWriter fields = record.SetRecord(field, kUtilityScriptParamsSize);
  fields.SetText16(8, params.script_path);
  WriteTextList(fields, 16, params.script_arguments);
  WriteTextList(fields, 24, params.runtime_option_arguments);
  params.parent_port.WriteTo(fields, 32);
  // Only the pipe member is moved, so the version beside it can still be read in the same call.
  fields.SetInterfaceEndpoint(40, std::move(params.url_loader_factory.pipe),
                              params.url_loader_factory.version);
  fields.SetInterfaceEndpoint(48, std::move(params.network_context.pipe),
                              params.network_context.version);
}

bool ReadUtilityScriptParams(const RecordReader& record,
                             uint32_t field,
                             UtilityScriptParams* params) {
  RecordReader fields;
  // The chain stops at the first failure. The port and endpoints come last, so a bad path or
  // argument list is refused before any of them is taken from the IPC message.
  return ReadSizedRecord(record, field, kUtilityScriptParamsSize, &fields) &&
         fields.ReadText16(8, &params->script_path) &&
         ReadTextList(fields, 16, &params->script_arguments) &&
         ReadTextList(fields, 24, &params->runtime_option_arguments) &&
         ipc::MessagePortDescriptor::ReadFrom(fields, 32, &params->parent_port) &&
         fields.TakeInterfaceEndpoint(40, &params->url_loader_factory.pipe,
                                      &params->url_loader_factory.version) &&
         fields.TakeInterfaceEndpoint(48, &params->network_context.pipe,
                                      &params->network_context.version);
}

// Fills the method's own parameter record directly, without a nested record, which is why there is
// no `field` argument. This overload leaves the arguments usable, for instance to send them again.
void WriteChannelMessage(RecordWriter& record,
                         bool internal,
                         const std::string& channel,
                         const StructuredCloneMessage& arguments) {
  record.SetBool(8, internal);
  record.SetText(16, channel);
  WriteCloneMessage(record, 24, arguments);
}

void WriteChannelMessage(RecordWriter& record,
                         bool internal,
                         const std::string& channel,
                         StructuredCloneMessage&& arguments) {
  record.SetBool(8, internal);
  record.SetText(16, channel);
  // `arguments` is a named variable here, so without std::move the copying overload would be
  // chosen.
  WriteCloneMessage(record, 24, std::move(arguments));
}

// The flag is stored before the reads that can fail, so `params` may be partly filled when the
// result is false.
bool ReadChannelMessage(const RecordReader& record, ChannelMessageParams* params) {
  params->internal = record.GetBool(8);
  return record.ReadText(16, &params->channel) && ReadCloneMessage(record, 24, &params->arguments);
}

// The message is passed by value and moved on, because its ports can be handed over only once.
void WritePortMessage(RecordWriter& record,
                      const std::string& channel,
                      TransferableMessage message) {
  record.SetText(8, channel);
  WriteTransferableMessage(record, 16, std::move(message));
}

bool ReadPortMessage(const RecordReader& record,
                     std::string* channel,
                     TransferableMessage* message) {
  return record.ReadText(8, channel) && ReadTransferableMessage(record, 16, message);
}

// Moving `result` selects the overload that can adopt its buffer, so a large answer that owns its
// bytes is sent without copying them.
void WriteValueAnswer(RecordWriter& record, StructuredCloneMessage result) {
  WriteCloneMessage(record, 8, std::move(result));
}

bool ReadValueAnswer(const RecordReader& record, StructuredCloneMessage* result) {
  return ReadCloneMessage(record, 8, result);
}

void WriteBooleanAnswer(RecordWriter& record, bool success) {
  record.SetBool(8, success);
}

// There is no failing path; the bool result gives this reader the same shape as those that can
// fail, so the answer helpers can use either.
bool ReadBooleanAnswer(const RecordReader& record, bool* success) {
  *success = record.GetBool(8);
  return true;
}

// Serves both as a parameter record and as an answer: SetTemporaryZoom sends its level this way
// and GetZoomLevel returns one. The 8-byte number at offset 8 fills the 16-byte record.
void WriteNumberRecord(RecordWriter& record, double value) {
  record.SetDouble(8, value);
}

bool ReadNumberRecord(const RecordReader& record, double* value) {
  *value = record.GetDouble(8);
  return true;
}

}  // namespace brindlex
