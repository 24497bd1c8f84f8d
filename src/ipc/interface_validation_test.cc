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

constexpr size_t kOneWayPayload = ipc::kMessageHeaderSizeV0;
constexpr size_t kCallPayload = ipc::kMessageHeaderSizeV1;

void Set64(ipc::Message& message, size_t at, uint64_t value) {
  CHECK_LE(at + sizeof(value), message.num_bytes());
  std::memcpy(message.mutable_bytes() + at, &value, sizeof(value));
}

void Set32(ipc::Message& message, size_t at, uint32_t value) {
  CHECK_LE(at + sizeof(value), message.num_bytes());
  std::memcpy(message.mutable_bytes() + at, &value, sizeof(value));
}

void SetFloat(ipc::Message& message, size_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  Set32(message, at, bits);
}

ipc::Message Truncated(ipc::Message message, size_t size) {
  std::vector<uint8_t> bytes = message.TakeBytes();
  bytes.resize(size);
  return ipc::Message(std::move(bytes), std::move(message.handles()));
}

ipc::Message Renamed(ipc::Message message, uint32_t name) {
  Set32(message, 12, name);
  return message;
}

StructuredCloneMessage Value() {
  AgentClusterId id{};
  return MakeCloneMessage({1, 2, 3}, id);
}

// Payload offsets below are those of the golden rows with the same values.

// Channel field at 40, arguments field at 48, cloneable record at 72.
ipc::Message SendMessageMessage(uint32_t flags = 0) {
  ipc::MessageBuilder builder(RendererToMainIpc::kSendMessageId, flags, kChannelMessageSize);
  ipc::RecordWriter params = builder.payload();
  WriteChannelMessage(params, true, "ch", Value());
  return std::move(builder).Finish();
}

// The port list's element at 144, the port descriptor's handle at 160.
ipc::Message PostPortMessageMessage() {
  ipc::MessageBuilder builder(RendererToMainIpc::kPostPortMessageId, 0, kPortMessageSize);
  ipc::RecordWriter params = builder.payload();
  TransferableMessage message;
  message.message = MakeCloneMessage({0xff}, AgentClusterId{});
  ipc::MessagePipe pipe;
  message.ports.emplace_back(std::move(pipe.handle0), ipc::PortId{1, 2}, 3);
  WritePortMessage(params, "p", std::move(message));
  return std::move(builder).Finish();
}

// The file handle at 40.
ipc::Message TakeHeapSnapshotMessage() {
  return MakeRawMessage(MainToRendererIpc::kTakeHeapSnapshotId, ipc::kMessageExpectsResponse, 1,
                        ParseHex("10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"), 1);
}

// The 16-bit array's element count at 60.
ipc::Message AcceptSuggestionMessage() {
  ipc::MessageBuilder builder(SuggestionAcceptIpc::kAcceptSuggestionId, 0, 16);
  builder.payload().SetText16(8, u"h\u00e9");
  return std::move(builder).Finish();
}

// Labels field at 48, bounds width at 72 and height at 76, the first value's element at 88.
ipc::Message ShowSuggestionPopupMessage() {
  ipc::MessageBuilder builder(SuggestionPopupIpc::kShowSuggestionPopupId, 0, 32);
  ipc::RecordWriter params = builder.payload();
  WriteFloatRectangle(params, 8, gfx::RectF(1.5f, 2, 30, 0));
  WriteText16List(params, 16, {u"a", u"bc"});
  WriteText16List(params, 24, {u""});
  return std::move(builder).Finish();
}

// The first element at 48, the first region's bounds field at 80 and its width at 104.
ipc::Message NotifyDraggableRegionsMessage() {
  ipc::MessageBuilder builder(ContentsUtilityIpc::kNotifyDraggableRegionsId, 0, 16);
  ipc::RecordWriter params = builder.payload();
  WriteDraggableRegions(params, 8,
                        {{.draggable = true, .x = 1, .y = 2, .width = 3, .height = 4},
                         {.draggable = false, .x = -5, .y = 6, .width = 7, .height = 8}});
  return std::move(builder).Finish();
}

// Parameter fields at 48 (path) to 88 (second endpoint): options 64, port 72, endpoints 80, 88.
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

template <typename Interface>
ReceiverHolder BindReceiver(RecordingInterfaces* impl, ipc::MessagePipeHandle pipe) {
  auto receiver = std::make_shared<ipc::Receiver<Interface>>(impl);
  receiver->Bind(ipc::PendingReceiver<Interface>(std::move(pipe)));
  return receiver;
}

struct MalformedCase {
  const char* what;
  const char* interface_name;
  BindReceiverFunction bind;
  std::function<ipc::Message()> make;
  ValidationError error;
  std::optional<uint32_t> ordinal;
  uint32_t field_position;
  // A header too short to route is refused by the pipe's router, before any interface sees it.
  bool refused_before_routing = false;
  bool is_response = false;
};

const std::vector<MalformedCase>& Cases() {
  constexpr auto kRendererToMain = &BindReceiver<RendererToMainIpc>;
  constexpr auto kMainToRenderer = &BindReceiver<MainToRendererIpc>;
  constexpr auto kSuggestionAccept = &BindReceiver<SuggestionAcceptIpc>;
  constexpr auto kSuggestionPopup = &BindReceiver<SuggestionPopupIpc>;
  constexpr auto kContentsUtility = &BindReceiver<ContentsUtilityIpc>;
  constexpr auto kUtilityScript = &BindReceiver<UtilityScriptIpc>;
  static const auto* cases = new std::vector<MalformedCase>{
      {"null channel", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         Set64(message, 40, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 2},
      {"null arguments", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         Set64(message, 48, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 3},
      {"channel pointing past the message", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         Set64(message, 40, 1 << 20);
         return message;
       },
       ValidationError::kIllegalPointer, 0, 2},
      {"misaligned channel", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         Set64(message, 40, 17);
         return message;
       },
       ValidationError::kMisalignedObject, 0, 2},
      {"parameter record smaller than the method's", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         Set32(message, kOneWayPayload, 24);
         return message;
       },
       ValidationError::kUnexpectedRecordHeader, 0, 0},
      {"cloneable record smaller than its layout", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         Set32(message, 72, 24);
         return message;
       },
       ValidationError::kUnexpectedRecordHeader, 0, 3},
      // The value's bytes reach past the end: the error lies in the cloneable record's field 1.
      {"message cut short", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = SendMessageMessage();
         size_t size = message.num_bytes() - 8;
         return Truncated(std::move(message), size);
       },
       ValidationError::kIllegalMemoryRange, 0, 1},
      {"header cut short", RendererToMainIpc::Name_, kRendererToMain,
       [] { return Truncated(SendMessageMessage(), 16); }, ValidationError::kInvalidMessageHeader,
       std::nullopt, 0, /*refused_before_routing=*/true},
      {"one-way method called as a call", RendererToMainIpc::Name_, kRendererToMain,
       [] { return SendMessageMessage(ipc::kMessageExpectsResponse); },
       ValidationError::kInvalidMessageHeader, 0, 0},
      {"unknown message id", RendererToMainIpc::Name_, kRendererToMain,
       [] { return Renamed(SendMessageMessage(), 0x12345678); }, ValidationError::kUnknownMethod,
       std::nullopt, 0},
      {"id of another interface", RendererToMainIpc::Name_, kRendererToMain,
       [] { return Renamed(SendMessageMessage(), MainToRendererIpc::kDeliverMessageId); },
       ValidationError::kUnknownMethod, std::nullopt, 0},
      {"port handle index past the message's handles", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = PostPortMessageMessage();
         Set32(message, 160, 5);
         return message;
       },
       ValidationError::kIllegalHandle, 2, 1},
      {"null element in the port list", RendererToMainIpc::Name_, kRendererToMain,
       [] {
         ipc::Message message = PostPortMessageMessage();
         Set64(message, 144, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 2, 2},
      {"snapshot without a file", MainToRendererIpc::Name_, kMainToRenderer,
       [] {
         ipc::Message message = TakeHeapSnapshotMessage();
         Set32(message, 40, ipc::kInvalidHandleIndex);
         return message;
       },
       ValidationError::kUnexpectedNull, 2, 1},
      {"snapshot file index past the handles", MainToRendererIpc::Name_, kMainToRenderer,
       [] {
         ipc::Message message = TakeHeapSnapshotMessage();
         Set32(message, 40, 3);
         return message;
       },
       ValidationError::kIllegalHandle, 2, 1},
      {"16-bit text longer than its array", SuggestionAcceptIpc::Name_, kSuggestionAccept,
       [] {
         ipc::Message message = AcceptSuggestionMessage();
         Set32(message, 60, 100);
         return message;
       },
       ValidationError::kUnexpectedArrayHeader, 0, 1},
      // Rectangles are read after validation: a negative size is "deserialisation failed".
      {"popup bounds of width -1", SuggestionPopupIpc::Name_, kSuggestionPopup,
       [] {
         ipc::Message message = ShowSuggestionPopupMessage();
         SetFloat(message, 72, -1);
         return message;
       },
       ValidationError::kDeserializationFailed, 0, 0},
      {"popup bounds of height -0.5", SuggestionPopupIpc::Name_, kSuggestionPopup,
       [] {
         ipc::Message message = ShowSuggestionPopupMessage();
         SetFloat(message, 76, -0.5f);
         return message;
       },
       ValidationError::kDeserializationFailed, 0, 0},
      {"null element in the popup values", SuggestionPopupIpc::Name_, kSuggestionPopup,
       [] {
         ipc::Message message = ShowSuggestionPopupMessage();
         Set64(message, 88, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 2},
      {"null popup labels", SuggestionPopupIpc::Name_, kSuggestionPopup,
       [] {
         ipc::Message message = ShowSuggestionPopupMessage();
         Set64(message, 48, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 3},
      {"null element in the region list", ContentsUtilityIpc::Name_, kContentsUtility,
       [] {
         ipc::Message message = NotifyDraggableRegionsMessage();
         Set64(message, 48, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 1, 1},
      {"region without bounds", ContentsUtilityIpc::Name_, kContentsUtility,
       [] {
         ipc::Message message = NotifyDraggableRegionsMessage();
         Set64(message, 80, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 1, 2},
      {"region of negative width", ContentsUtilityIpc::Name_, kContentsUtility,
       [] {
         ipc::Message message = NotifyDraggableRegionsMessage();
         Set32(message, 104, static_cast<uint32_t>(-3));
         return message;
       },
       ValidationError::kDeserializationFailed, 1, 0},
      {"null runtime options", UtilityScriptIpc::Name_, kUtilityScript,
       [] {
         ipc::Message message = StartScriptServiceMessage();
         Set64(message, 64, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 3},
      {"null parent port", UtilityScriptIpc::Name_, kUtilityScript,
       [] {
         ipc::Message message = StartScriptServiceMessage();
         Set64(message, 72, 0);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 4},
      {"network context endpoint missing", UtilityScriptIpc::Name_, kUtilityScript,
       [] {
         ipc::Message message = StartScriptServiceMessage();
         Set32(message, 88, ipc::kInvalidHandleIndex);
         return message;
       },
       ValidationError::kUnexpectedNull, 0, 6},
      {"answer sent to a receiver", ContentsUtilityIpc::Name_, kContentsUtility,
       [] {
         return MakeRawMessage(ContentsUtilityIpc::kGetZoomLevelId,
                               ipc::kMessageIsResponse | ipc::kMessageIsSync, 1,
                               ParseHex("10 00 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f"));
       },
       ValidationError::kUnexpectedResponse, 3, 0, false, /*is_response=*/true},
  };
  return *cases;
}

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
  std::vector<ipc::ValidationReport> reports_;
  ipc::ScopedValidationErrorObserver observer_;
};

using InterfaceValidationTest = ipc::test::IpcTest;

TEST_F(InterfaceValidationTest, MalformedMessagesAreRefusedReportedAndCloseTheConnection) {
  for (const MalformedCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    RecordingInterfaces impl;
    ReportRecorder recorder;
    ipc::MessagePipe pipe;
    ReceiverHolder receiver = c.bind(&impl, std::move(pipe.handle0));
    RawPeer peer(std::move(pipe.handle1));
    ASSERT_TRUE(peer.Send(c.make()));
    ASSERT_TRUE(RunUntil([&] { return !recorder.reports().empty() && peer.disconnected(); }));
    const ipc::ValidationReport& report = recorder.reports()[0];
    EXPECT_EQ(report.error, c.error) << ipc::ValidationErrorToString(report.error);
    EXPECT_EQ(report.interface_name, c.refused_before_routing ? "" : c.interface_name);
    EXPECT_EQ(report.method_ordinal, c.ordinal);
    EXPECT_EQ(report.is_response, c.is_response);
    EXPECT_EQ(report.field_position, c.field_position);
    EXPECT_TRUE(impl.log().empty()) << "dispatched: " << impl.log()[0];
  }
}

TEST_F(InterfaceValidationTest, MalformedAnswerIsRefusedAndItsCallbackNeverRuns) {
  struct AnswerCase {
    const char* what;
    std::string payload;
    ValidationError error;
    uint32_t field_position;
  };
  const AnswerCase cases[] = {
      {"null result", "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       ValidationError::kUnexpectedNull, 1},
      {"answer record too small", "08 00 00 00 00 00 00 00",
       ValidationError::kUnexpectedRecordHeader, 0},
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
    EXPECT_FALSE(answered);
  }
}

}  // namespace
}  // namespace brindlex::test
