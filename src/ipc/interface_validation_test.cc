// Malformed messages, one table: each is sent raw over a real pipe to the interface's receiver,
// which must refuse it before any implementation code runs, report the row's error kind with the
// interface's name, the method's ordinal and the field's position, and close the connection.
// Each base message is well-formed (the golden test shows that); the row changes what it names.
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/string_printf.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "engine/ipc/validation_errors.h"
#include "gtest/gtest.h"
#include "src/ipc/interface_encoding.h"
#include "src/ipc/testing/raw_messages.h"
#include "src/ipc/testing/recording_interfaces.h"

namespace brindlex::test {
namespace {

using ipc::ValidationError;

// A one-way message's parameter record begins here. The record's first 32 bits are its size, so a
// write at this offset changes the size the record claims. The offsets in the namespaces below
// count from the start of the message and so include this header: the channel field at 40 is 24
// bytes of header plus 16 into the record.
constexpr size_t kOneWayPayload = ipc::kMessageHeaderSizeV0;
constexpr size_t kCallPayload = ipc::kMessageHeaderSizeV1;

// Overwrites bytes in place, so the rest of the message stays well-formed. The CHECK stops the run
// at an offset that no longer fits, before memcpy can write past the buffer. An offset that fits
// but belongs to another field is not noticed here; it shows up as a wrong error kind or position
// in the row.
void Set64(ipc::Message& message, size_t at, uint64_t value) {
  CHECK_LE(at + sizeof(value), message.num_bytes());
  std::memcpy(message.mutable_bytes() + at, &value, sizeof(value));
}

void Set32(ipc::Message& message, size_t at, uint32_t value) {
  CHECK_LE(at + sizeof(value), message.num_bytes());
  std::memcpy(message.mutable_bytes() + at, &value, sizeof(value));
}

// Writes the float's bit pattern, not its converted value. Converting -0.5f to uint32_t would
// truncate it to 0, which is the height the well-formed message already has, while its bits,
// 0xBF000000, still read as -0.5.
void SetFloat(ipc::Message& message, size_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  Set32(message, at, bits);
}

// The handles move into the new message along with the shortened bytes, so the length is all that
// changes. Callers pass a size below the current one; a larger one would append zero bytes.
ipc::Message Truncated(ipc::Message message, size_t size) {
  std::vector<uint8_t> bytes = message.TakeBytes();
  bytes.resize(size);
  return ipc::Message(std::move(bytes), std::move(message.handles()));
}

// The message header's name (method id) field.
constexpr size_t kHeaderNameField = 12;

// Flags, payload and handles stay as they were, so the id alone decides whether the receiver
// refuses the message.
ipc::Message Renamed(ipc::Message message, uint32_t name) {
  Set32(message, kHeaderNameField, name);
  return message;
}

// Both the well-formed requests and the call in the answer test send this value. Its encoded size
// is part of the messages' layout, so other bytes here may move whatever is written after them.
StructuredCloneMessage Value() {
  AgentClusterId id{};
  return MakeCloneMessage({1, 2, 3}, id);
}

// Payload offsets below are those of the golden rows with the same values.

// Where the fields of the message below lie, in bytes from its start.
namespace send_message {
// The rows report this field as position 2 and the next as position 3, because positions count a
// record's fields from 1 and leave 0 for the record as a whole.
constexpr size_t kChannelField = 40;
constexpr size_t kArgumentsField = 48;
// The parameter record ends at 56, after the 8 bytes of the arguments field, and the channel's
// text takes the 16 bytes from there to 72. A longer channel name than "ch" can therefore move
// this offset.
constexpr size_t kCloneRecord = 72;
}  // namespace send_message

// With the expects-response flag the message gets the longer header of a call, and the
// send_message offsets no longer apply. The one row that passes the flag patches nothing.
ipc::Message SendMessageMessage(uint32_t flags = 0) {
  ipc::MessageBuilder builder(RendererToMainIpc::kSendMessageId, flags, kChannelMessageSize);
  ipc::RecordWriter params = builder.payload();
  WriteChannelMessage(params, true, "ch", Value());
  return std::move(builder).Finish();
}

// Where the fields of the message below lie, in bytes from its start.
namespace post_port_message {
// The list holds one port, so its only element fills 144 to 152 and the port's own record starts
// right behind it. That record's 8-byte header puts the handle index at 160.
constexpr size_t kFirstPortElement = 144;
constexpr size_t kFirstPortHandle = 160;
}  // namespace post_port_message

ipc::Message PostPortMessageMessage() {
  ipc::MessageBuilder builder(RendererToMainIpc::kPostPortMessageId, 0, kPortMessageSize);
  ipc::RecordWriter params = builder.payload();
  TransferableMessage message;
  message.message = MakeCloneMessage({0xff}, AgentClusterId{});
  // Only one end of the pipe travels in the message. The other goes out of scope here, which does
  // no harm because the rows expect a refusal before the port is used.
  ipc::MessagePipe pipe;
  message.ports.emplace_back(std::move(pipe.handle0), ipc::PortId{1, 2}, 3);
  WritePortMessage(params, "p", std::move(message));
  return std::move(builder).Finish();
}

// Where the fields of the message below lie, in bytes from its start.
namespace take_heap_snapshot {
// This method is a call, so its payload starts after the longer header, at 32, and the file is the
// first field behind the record's 8-byte header: 32 + 8 = 40.
constexpr size_t kFileHandle = 40;
}  // namespace take_heap_snapshot

ipc::Message TakeHeapSnapshotMessage() {
  return MakeRawMessage(MainToRendererIpc::kTakeHeapSnapshotId, ipc::kMessageExpectsResponse, 1,
                        ParseHex("10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), 1);
}

// Where the fields of the message below lie, in bytes from its start.
namespace accept_suggestion {
// The parameter record fills 24 to 40. The text's array header lies at 56, with the array's size
// in its first 32 bits and the element count in the next, hence 60.
constexpr size_t kValueElementCount = 60;
}  // namespace accept_suggestion

ipc::Message AcceptSuggestionMessage() {
  ipc::MessageBuilder builder(SuggestionAcceptIpc::kAcceptSuggestionId, 0, 16);
  builder.payload().SetText16(8, u"h\u00e9");
  return std::move(builder).Finish();
}

// Where the fields of the message below lie, in bytes from its start.
namespace show_suggestion_popup {
constexpr size_t kLabelsField = 48;
// The parameter record ends at 56 and the rectangle's record follows. After its 8-byte header come
// x at 64, y at 68, width at 72 and height at 76, four bytes each.
constexpr size_t kBoundsWidth = 72;
constexpr size_t kBoundsHeight = 76;
// The rectangle ends at 80, where the list of values starts; its 8-byte header puts the first
// element at 88.
constexpr size_t kFirstValueElement = 88;
}  // namespace show_suggestion_popup

ipc::Message ShowSuggestionPopupMessage() {
  ipc::MessageBuilder builder(SuggestionPopupIpc::kShowSuggestionPopupId, 0, 32);
  ipc::RecordWriter params = builder.payload();
  // The order of these three writes fixes the offsets above: the rectangle comes first behind the
  // parameter record and the values follow it. Writing a list first would move the width, the
  // height and the first value. The height of 0 also shows that an empty side is accepted, so the
  // rows with negative sizes test the sign alone.
  WriteFloatRectangle(params, 8, gfx::RectF(1.5f, 2, 30, 0));
  WriteText16List(params, 16, {u"a", u"bc"});
  WriteText16List(params, 24, {u""});
  return std::move(builder).Finish();
}

// Where the fields of the message below lie, in bytes from its start.
namespace notify_draggable_regions {
// The parameter record ends at 40, where the list starts, and its 8-byte header puts the first
// element at 48. Two elements take it to 64, where the first region's record begins.
constexpr size_t kFirstElement = 48;
constexpr size_t kFirstRegionBoundsField = 80;
// The first region's record fills 64 to 88 and its bounds follow. Behind their 8-byte header lie x
// at 96, y at 100 and width at 104, as 32-bit integers rather than the floats of the popup's
// bounds.
constexpr size_t kFirstRegionWidth = 104;
}  // namespace notify_draggable_regions

ipc::Message NotifyDraggableRegionsMessage() {
  ipc::MessageBuilder builder(ContentsUtilityIpc::kNotifyDraggableRegionsId, 0, 16);
  ipc::RecordWriter params = builder.payload();
  // The second region has a negative x and still belongs to a well-formed message: a position may
  // be negative, a size may not.
  WriteDraggableRegions(params, 8,
                        {{.draggable = true, .x = 1, .y = 2, .width = 3, .height = 4},
                         {.draggable = false, .x = -5, .y = 6, .width = 7, .height = 8}});
  return std::move(builder).Finish();
}

// Where the fields of the message below lie, in bytes from its start.
namespace start_script_service {
constexpr size_t kPathField = 48;
// The script's record starts at 40 and each field takes 8 bytes behind an 8-byte header, so
// position n lies at 40 + 8n: the options, position 3, at 64, the port, position 4, at 72, and the
// second endpoint, position 6, at 88.
constexpr size_t kOptionsField = 64;
constexpr size_t kPortField = 72;
constexpr size_t kFirstEndpointField = 80;
// An endpoint lies inside the record itself, with its handle index in the first 32 bits, so a row
// empties it by writing an invalid index and not by clearing a pointer.
constexpr size_t kSecondEndpointField = 88;
}  // namespace start_script_service

ipc::Message StartScriptServiceMessage() {
  ipc::MessageBuilder builder(UtilityScriptIpc::kStartScriptServiceId, 0, 16);
  ipc::RecordWriter params = builder.payload();
  UtilityScriptParams script;
  script.script_path = u"/a.js";
  script.script_arguments = {"x"};
  ipc::MessagePipe port, loader, context;
  script.parent_port = ipc::MessagePortDescriptor(std::move(port.handle0), ipc::PortId{5, 6}, 7);
  script.url_loader_factory = PendingInterfaceEndpoint(std::move(loader.handle0), 1);
  script.network_context = PendingInterfaceEndpoint(std::move(context.handle0), 2);
  WriteUtilityScriptParams(params, 8, std::move(script));
  return std::move(builder).Finish();
}

using ReceiverHolder = std::shared_ptr<void>;
using BindReceiverFunction = ReceiverHolder (*)(RecordingInterfaces*, ipc::MessagePipeHandle);

// Gives each interface's receiver the same function type, so that one table can hold them all. The
// shared_ptr<void> still destroys the right Receiver<Interface>, because make_shared recorded the
// real type. The receiver uses `impl` without owning it, so `impl` must outlive the returned
// holder.
template <typename Interface>
ReceiverHolder BindReceiver(RecordingInterfaces* impl, ipc::MessagePipeHandle pipe) {
  auto receiver = std::make_shared<ipc::Receiver<Interface>>(impl);
  receiver->Bind(ipc::PendingReceiver<Interface>(std::move(pipe)));
  return receiver;
}

// One row: how to bind the receiver, how to build the bad message, and what the first report must
// say.
struct MalformedCase {
  const char* what;
  const char* interface_name;
  BindReceiverFunction bind;
  // A function and not a finished message, because a message owns handles and is used up by
  // sending. The test runs it just before the send.
  std::function<ipc::Message()> make;
  ValidationError error;
  // Empty when the id leads to no method of the interface, or when the header is too short for the
  // id to be looked up.
  std::optional<uint32_t> ordinal;
  // Counts within the record where the check failed, which need not be the parameter record. A
  // null region in the list gives 1, the list's place among the parameters, while a region without
  // bounds gives 2, the place inside the region. It is 0 for faults of the header or the parameter
  // record itself, and for values refused while being read.
  uint32_t field_position;
  // A header too short to route is refused by the pipe's router, before any interface sees it.
  bool refused_before_routing = false;
  bool is_response = false;
};

// The table is built on the first call and deliberately not destroyed, so no destructor runs at
// exit. A new row needs a base message that is well-formed apart from the row's one change;
// otherwise an earlier check may fail and report something else.
const std::vector<MalformedCase>& Cases() {
  constexpr auto kRendererToMain = &BindReceiver<RendererToMainIpc>;
  constexpr auto kMainToRenderer = &BindReceiver<MainToRendererIpc>;
  constexpr auto kSuggestionAccept = &BindReceiver<SuggestionAcceptIpc>;
  constexpr auto kSuggestionPopup = &BindReceiver<SuggestionPopupIpc>;
  constexpr auto kContentsUtility = &BindReceiver<ContentsUtilityIpc>;
  constexpr auto kUtilityScript = &BindReceiver<UtilityScriptIpc>;
  static const auto* cases = new std::vector<MalformedCase>{
      {.what = "null channel",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             Set64(message, send_message::kChannelField, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 2},
      {.what = "null arguments",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             Set64(message, send_message::kArgumentsField, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 3},
      {.what = "channel pointing past the message",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             // 1 << 20 is a multiple of 8, so the alignment check has nothing to object to, and it
             // lies far beyond this small message, so the range check must be what fails.
             Set64(message, send_message::kChannelField, 1 << 20);
             return message;
           },
       .error = ValidationError::kIllegalPointer,
       .ordinal = 0,
       .field_position = 2},
      {.what = "misaligned channel",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             // 17 is not a multiple of 8, so the object it leads to cannot start on an 8-byte
             // boundary, although it would still lie inside the message.
             Set64(message, send_message::kChannelField, 17);
             return message;
           },
       .error = ValidationError::kMisalignedObject,
       .ordinal = 0,
       .field_position = 2},
      {.what = "parameter record smaller than the method's",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             // The method's record takes 32 bytes, from 24 to 56, so a claimed 24 would leave the
             // arguments field outside it.
             Set32(message, kOneWayPayload, 24);
             return message;
           },
       .error = ValidationError::kUnexpectedRecordHeader,
       .ordinal = 0,
       .field_position = 0},
      {.what = "cloneable record smaller than its layout",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             // A bad size in a nested record is reported at the field that points to it, here the
             // arguments at position 3. The parameter record has no such field, so the row above
             // expects 0.
             Set32(message, send_message::kCloneRecord, 24);
             return message;
           },
       .error = ValidationError::kUnexpectedRecordHeader,
       .ordinal = 0,
       .field_position = 3},
      // The value's bytes reach past the end: the error lies in the cloneable record's field 1.
      {.what = "message cut short",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = SendMessageMessage();
             // The size is taken in a statement of its own because the order in which arguments
             // are evaluated is unspecified: inside the call, the message could already have been
             // moved from.
             size_t size = message.num_bytes() - 8;
             return Truncated(std::move(message), size);
           },
       .error = ValidationError::kIllegalMemoryRange,
       .ordinal = 0,
       .field_position = 1},
      {.what = "header cut short",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make = [] { return Truncated(SendMessageMessage(), 16); },
       .error = ValidationError::kInvalidMessageHeader,
       .ordinal = std::nullopt,
       .field_position = 0,
       .refused_before_routing = true},
      {.what = "one-way method called as a call",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make = [] { return SendMessageMessage(ipc::kMessageExpectsResponse); },
       .error = ValidationError::kInvalidMessageHeader,
       .ordinal = 0,
       .field_position = 0},
      {.what = "unknown message id",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make = [] { return Renamed(SendMessageMessage(), 0x12345678); },
       .error = ValidationError::kUnknownMethod,
       .ordinal = std::nullopt,
       .field_position = 0},
      {.what = "id of another interface",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make = [] { return Renamed(SendMessageMessage(), MainToRendererIpc::kDeliverMessageId); },
       .error = ValidationError::kUnknownMethod,
       .ordinal = std::nullopt,
       .field_position = 0},
      {.what = "port handle index past the message's handles",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = PostPortMessageMessage();
             // The message carries a single handle, for its one port, so 0 is the only index that
             // fits.
             Set32(message, post_port_message::kFirstPortHandle, 5);
             return message;
           },
       .error = ValidationError::kIllegalHandle,
       .ordinal = 2,
       .field_position = 1},
      {.what = "null element in the port list",
       .interface_name = RendererToMainIpc::Name_,
       .bind = kRendererToMain,
       .make =
           [] {
             ipc::Message message = PostPortMessageMessage();
             // The null is reported at position 2, the place of the port list in the record that
             // holds it, since elements have no field position of their own.
             Set64(message, post_port_message::kFirstPortElement, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 2,
       .field_position = 2},
      {.what = "snapshot without a file",
       .interface_name = MainToRendererIpc::Name_,
       .bind = kMainToRenderer,
       .make =
           [] {
             ipc::Message message = TakeHeapSnapshotMessage();
             // Zero would not do for "no file", as it is the index of the message's first handle;
             // absence has its own value. This row and the next differ only in the index, and so
             // separate a missing handle from one out of range.
             Set32(message, take_heap_snapshot::kFileHandle, ipc::kInvalidHandleIndex);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 2,
       .field_position = 1},
      {.what = "snapshot file index past the handles",
       .interface_name = MainToRendererIpc::Name_,
       .bind = kMainToRenderer,
       .make =
           [] {
             ipc::Message message = TakeHeapSnapshotMessage();
             Set32(message, take_heap_snapshot::kFileHandle, 3);
             return message;
           },
       .error = ValidationError::kIllegalHandle,
       .ordinal = 2,
       .field_position = 1},
      {.what = "16-bit text longer than its array",
       .interface_name = SuggestionAcceptIpc::Name_,
       .bind = kSuggestionAccept,
       .make =
           [] {
             ipc::Message message = AcceptSuggestionMessage();
             // Only the count changes. The array's size in bytes still fits the two characters of
             // the base message, so 100 elements contradict it and the header is refused before
             // any text is read.
             Set32(message, accept_suggestion::kValueElementCount, 100);
             return message;
           },
       .error = ValidationError::kUnexpectedArrayHeader,
       .ordinal = 0,
       .field_position = 1},
      // Rectangles are read after validation: a negative size is "deserialisation failed".
      {.what = "popup bounds of width -1",
       .interface_name = SuggestionPopupIpc::Name_,
       .bind = kSuggestionPopup,
       .make =
           [] {
             ipc::Message message = ShowSuggestionPopupMessage();
             // The record's layout stays valid, so validation passes and the stub's reader refuses
             // the rectangle. That is why the row expects position 0: the reader reports no field.
             SetFloat(message, show_suggestion_popup::kBoundsWidth, -1);
             return message;
           },
       .error = ValidationError::kDeserializationFailed,
       .ordinal = 0,
       .field_position = 0},
      {.what = "popup bounds of height -0.5",
       .interface_name = SuggestionPopupIpc::Name_,
       .bind = kSuggestionPopup,
       .make =
           [] {
             ipc::Message message = ShowSuggestionPopupMessage();
             SetFloat(message, show_suggestion_popup::kBoundsHeight, -0.5f);
             return message;
           },
       .error = ValidationError::kDeserializationFailed,
       .ordinal = 0,
       .field_position = 0},
      {.what = "null element in the popup values",
       .interface_name = SuggestionPopupIpc::Name_,
       .bind = kSuggestionPopup,
       .make =
           [] {
             ipc::Message message = ShowSuggestionPopupMessage();
             Set64(message, show_suggestion_popup::kFirstValueElement, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 2},
      {.what = "null popup labels",
       .interface_name = SuggestionPopupIpc::Name_,
       .bind = kSuggestionPopup,
       .make =
           [] {
             ipc::Message message = ShowSuggestionPopupMessage();
             Set64(message, show_suggestion_popup::kLabelsField, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 3},
      {.what = "null element in the region list",
       .interface_name = ContentsUtilityIpc::Name_,
       .bind = kContentsUtility,
       .make =
           [] {
             ipc::Message message = NotifyDraggableRegionsMessage();
             Set64(message, notify_draggable_regions::kFirstElement, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 1,
       .field_position = 1},
      {.what = "region without bounds",
       .interface_name = ContentsUtilityIpc::Name_,
       .bind = kContentsUtility,
       .make =
           [] {
             ipc::Message message = NotifyDraggableRegionsMessage();
             Set64(message, notify_draggable_regions::kFirstRegionBoundsField, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 1,
       .field_position = 2},
      {.what = "region of negative width",
       .interface_name = ContentsUtilityIpc::Name_,
       .bind = kContentsUtility,
       .make =
           [] {
             ipc::Message message = NotifyDraggableRegionsMessage();
             // The cast keeps the two's complement bits, 0xFFFFFFFD, which the stub reads back as
             // -3.
             Set32(message, notify_draggable_regions::kFirstRegionWidth, static_cast<uint32_t>(-3));
             return message;
           },
       .error = ValidationError::kDeserializationFailed,
       .ordinal = 1,
       .field_position = 0},
      {.what = "null runtime options",
       .interface_name = UtilityScriptIpc::Name_,
       .bind = kUtilityScript,
       .make =
           [] {
             ipc::Message message = StartScriptServiceMessage();
             Set64(message, start_script_service::kOptionsField, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 3},
      {.what = "null parent port",
       .interface_name = UtilityScriptIpc::Name_,
       .bind = kUtilityScript,
       .make =
           [] {
             ipc::Message message = StartScriptServiceMessage();
             Set64(message, start_script_service::kPortField, 0);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 4},
      {.what = "network context endpoint missing",
       .interface_name = UtilityScriptIpc::Name_,
       .bind = kUtilityScript,
       .make =
           [] {
             ipc::Message message = StartScriptServiceMessage();
             // Endpoints are checked one by one: the first is still valid here, so the report must
             // name position 6.
             Set32(message, start_script_service::kSecondEndpointField, ipc::kInvalidHandleIndex);
             return message;
           },
       .error = ValidationError::kUnexpectedNull,
       .ordinal = 0,
       .field_position = 6},
      {.what = "answer sent to a receiver",
       .interface_name = ContentsUtilityIpc::Name_,
       .bind = kContentsUtility,
       .make =
           [] {
             // The id belongs to the interface, so the report carries ordinal 3, unlike the rows
             // with a foreign id. The flags alone make it wrong, since a receiver takes requests
             // and not answers.
             return MakeRawMessage(ContentsUtilityIpc::kGetZoomLevelId,
                                   ipc::kMessageIsResponse | ipc::kMessageIsSync, 1,
                                   ParseHex("10 00 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f"));
           },
       .error = ValidationError::kUnexpectedResponse,
       .ordinal = 3,
       .field_position = 0,
       .refused_before_routing = false,
       .is_response = true},
  };
  return *cases;
}

// Collects validation reports, in order, for as long as it lives. It must exist before the bad
// message is sent, or the report is missed.
class ReportRecorder {
 public:
  ReportRecorder()
      : observer_(base::BindRepeating(
            [](std::vector<ipc::ValidationReport>* reports, const ipc::ValidationReport& report) {
              reports->push_back(report);
            },
            &reports_)) {}
  const std::vector<ipc::ValidationReport>& reports() const { return reports_; }

 private:
  // Has to stay declared before the observer, whose callback holds this vector's address. Members
  // are destroyed in reverse order, so the observer goes first and cannot write to a dead vector.
  std::vector<ipc::ValidationReport> reports_;
  ipc::ScopedValidationErrorObserver observer_;
};

using InterfaceValidationTest = ipc::test::IpcTest;

// Each row gets a fresh pipe, receiver and recorder, because a refused message closes its
// connection. A failed ASSERT ends the whole test and skips the later rows, whereas a failed
// EXPECT lets them run.
TEST_F(InterfaceValidationTest, MalformedMessagesAreRefusedReportedAndCloseTheConnection) {
  for (const MalformedCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Declared before the receiver so that it is destroyed after it; the receiver keeps a plain
    // pointer to it.
    RecordingInterfaces impl;
    ReportRecorder recorder;
    ipc::MessagePipe pipe;
    ReceiverHolder receiver = c.bind(&impl, std::move(pipe.handle0));
    RawPeer peer(std::move(pipe.handle1));
    ASSERT_TRUE(peer.Send(c.make()));
    // Waits for both effects, as the report and the close can be seen at different moments.
    // Checking after the report alone could miss a connection that stays open.
    ASSERT_TRUE(RunUntil([&] { return !recorder.reports().empty() && peer.disconnected(); }));
    const ipc::ValidationReport& report = recorder.reports()[0];
    EXPECT_EQ(report.error, c.error) << ipc::ValidationErrorToString(report.error);
    EXPECT_EQ(report.interface_name, c.refused_before_routing ? "" : c.interface_name);
    EXPECT_EQ(report.method_ordinal, c.ordinal);
    EXPECT_EQ(report.is_response, c.is_response);
    EXPECT_EQ(report.field_position, c.field_position);
    // The log is indexed only when the expectation fails, so an empty log is never read here.
    EXPECT_TRUE(impl.log().empty()) << "dispatched: " << impl.log()[0];
  }
}

// The opposite direction: a real remote makes a call and the raw peer replies with a bad answer.
TEST_F(InterfaceValidationTest, MalformedAnswerIsRefusedAndItsCallbackNeverRuns) {
  struct AnswerCase {
    const char* what;
    std::string payload;
    ValidationError error;
    uint32_t field_position;
  };
  const AnswerCase cases[] = {
      {.what = "null result",
       .payload = "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       .error = ValidationError::kUnexpectedNull,
       .field_position = 1},
      {.what = "answer record too small",
       .payload = "08 00 00 00 00 00 00 00",
       .error = ValidationError::kUnexpectedRecordHeader,
       .field_position = 0},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReportRecorder recorder;
    ipc::Remote<RendererToMainIpc> remote;
    RawPeer peer(remote.BindNewPipeAndPassReceiver().PassPipe());
    bool answered = false;
    remote->InvokeMessage(
        false, "invoke", Value(),
        base::BindOnce([](bool* answered, StructuredCloneMessage) { *answered = true; },
                       &answered));
    ASSERT_TRUE(RunUntil([&] { return peer.record_count() == 1; }));
    RawRecord call = peer.TakeRecords()[0];
    // The answer repeats the call's name and request id, so that the remote matches it to the
    // waiting call. With another id it could be refused for that reason, and the payload would go
    // untested.
    ASSERT_TRUE(peer.Send(
        MakeRawMessage(call.name, ipc::kMessageIsResponse, call.request_id, ParseHex(c.payload))));
    // The remote closes the pipe when it refuses the answer; it learns that it is disconnected
    // in a task of its own, which may run after the peer has seen the close.
    ASSERT_TRUE(RunUntil([&] {
      return !recorder.reports().empty() && peer.disconnected() && !remote.is_connected();
    }));
    const ipc::ValidationReport& report = recorder.reports()[0];
    EXPECT_EQ(report.error, c.error) << ipc::ValidationErrorToString(report.error);
    EXPECT_EQ(report.interface_name, RendererToMainIpc::Name_);
    EXPECT_EQ(report.method_ordinal, 1u);
    EXPECT_TRUE(report.is_response);
    EXPECT_EQ(report.field_position, c.field_position);
    // Checked after the remote has learnt of the disconnection, so it also shows that closing the
    // connection does not run the callback with an empty value.
    EXPECT_FALSE(answered);
  }
}

}  // namespace
}  // namespace brindlex::test
