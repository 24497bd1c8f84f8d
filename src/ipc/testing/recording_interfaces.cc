/*
 * Turns every interface call into a line of text and supplies fixed answers. A handler first
 * renders its arguments and passes the line to Log, which appends it and runs the on-call closure;
 * only afterwards does it keep moved values or deal with the answer. Calls with a callback either
 * answer at once or, in hold mode, queue the callback until DropHeldAnswers discards it. The forms
 * that return their result directly always answer at once.
 */
#include "src/ipc/testing/recording_interfaces.h"

#include <cstring>
#include <utility>

#include "engine/base/string_printf.h"
#include "engine/base/utf_string_conversions.h"

namespace brindlex::test {
namespace {

// Two digits per byte with no separator: bytes 0xaa and 0x01 give "aa01".
std::string Hex(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t byte : bytes)
    text += base::StringPrintf("%02x", byte);
  return text;
}

std::string Quoted(const std::u16string& text) {
  return "\"" + base::UTF16ToUTF8(text) + "\"";
}

// The opening bracket makes the size 1, so a larger size means an element precedes and a comma is
// due. This holds for empty elements as well, since their quotes add two characters: two of them
// give ["",""].
std::string DescribeList(const std::vector<std::u16string>& list) {
  std::string text = "[";
  for (const auto& element : list)
    text += (text.size() > 1 ? "," : "") + Quoted(element);
  return text + "]";
}

std::string DescribeList(const std::vector<std::string>& list) {
  std::string text = "[";
  for (const auto& element : list)
    text += (text.size() > 1 ? ",\"" : "\"") + element + "\"";
  return text + "]";
}

// The casts match the arguments to %llx and %llu whatever integer types the port uses. Both id
// halves are padded to 16 digits, so equal ids always print alike.
std::string DescribePort(const ipc::MessagePortDescriptor& port) {
  // The pipe itself cannot be compared; that there is one can.
  return base::StringPrintf("port(%016llx:%016llx #%llu)",
                            static_cast<unsigned long long>(port.id().low),
                            static_cast<unsigned long long>(port.id().high),
                            static_cast<unsigned long long>(port.sequence_number()));
}

// Shows only whether a pipe is present and the version, for example "pipe/v0"; two different pipes
// of one version read the same.
std::string DescribeEndpoint(const PendingInterfaceEndpoint& endpoint) {
  return base::StringPrintf("%s/v%u", endpoint.is_valid() ? "pipe" : "none", endpoint.version);
}

// Shared by the handlers with this argument list, so their lines differ only in the method name.
// The temporary string from Describe lives until the whole expression ends, which keeps its
// c_str() valid during formatting.
std::string ChannelCall(const char* method,
                        bool internal,
                        const std::string& channel,
                        const StructuredCloneMessage& arguments) {
  return base::StringPrintf("%s(internal=%d, \"%s\", %s)", method, internal, channel.c_str(),
                            Describe(arguments).c_str());
}

}  // namespace

// `bytes` ends with this call, so the message needs its own copy of them rather than a view.
StructuredCloneMessage MakeCloneMessage(std::vector<uint8_t> bytes, const AgentClusterId& id) {
  StructuredCloneMessage message;
  message.CopyEncodedMessage(bytes);
  message.sender_agent_cluster_id = id;
  return message;
}

// Described, this reads "clone[aa]@" followed by "11" once for each byte of the cluster id.
StructuredCloneMessage MakeValueAnswer() {
  AgentClusterId id;
  id.fill(kValueAnswerClusterByte);
  return MakeCloneMessage({kValueAnswerByte}, id);
}

std::string Describe(const StructuredCloneMessage& message) {
  return "clone[" + Hex(message.encoded_message) + "]@" + Hex(message.sender_agent_cluster_id);
}

// Ports keep their order and are joined by commas; a message without ports ends in "ports=[]".
std::string Describe(const TransferableMessage& message) {
  std::string ports;
  for (const auto& port : message.ports)
    ports += (ports.empty() ? "" : ",") + DescribePort(port);
  return Describe(message.message) + " ports=[" + ports + "]";
}

std::string Describe(const UtilityScriptParams& params) {
  return "params(" + Quoted(params.script_path) + ", " + DescribeList(params.script_arguments) +
         ", " + DescribeList(params.runtime_option_arguments) + ", " +
         DescribePort(params.parent_port) + ", " + DescribeEndpoint(params.url_loader_factory) +
         ", " + DescribeEndpoint(params.network_context) + ")";
}

RecordingInterfaces::RecordingInterfaces() = default;
RecordingInterfaces::~RecordingInterfaces() = default;

// The callbacks have three different signatures and so live in three lists. A new kind of held
// answer has to be added both here and in DropHeldAnswers.
size_t RecordingInterfaces::held_answer_count() const {
  return held_value_answers_.size() + held_snapshot_answers_.size() + held_zoom_answers_.size();
}

// Destroys the callbacks without running them. Hold mode and the log stay as they are.
void RecordingInterfaces::DropHeldAnswers() {
  held_value_answers_.clear();
  held_snapshot_answers_.clear();
  held_zoom_answers_.clear();
}

// The line is appended before the closure runs, so the closure finds it in log(). Handlers log
// first, so at that moment the call is not yet answered and last_port_message() or
// last_script_params() still holds the previous value.
void RecordingInterfaces::Log(std::string line) {
  log_.push_back(std::move(line));
  if (on_call_)
    on_call_.Run();
}

// Callbacks run once and are consumed, so each is either stored or run, never both.
void RecordingInterfaces::AnswerValue(base::OnceCallback<void(StructuredCloneMessage)> callback) {
  if (hold_answers_)
    held_value_answers_.push_back(std::move(callback));
  else
    std::move(callback).Run(MakeValueAnswer());
}

void RecordingInterfaces::SendMessage(bool internal,
                                      const std::string& channel,
                                      StructuredCloneMessage arguments) {
  Log(ChannelCall("SendMessage", internal, channel, arguments));
}

void RecordingInterfaces::InvokeMessage(bool internal,
                                        const std::string& channel,
                                        StructuredCloneMessage arguments,
                                        InvokeMessageCallback callback) {
  Log(ChannelCall("InvokeMessage", internal, channel, arguments));
  AnswerValue(std::move(callback));
}

void RecordingInterfaces::PostPortMessage(const std::string& channel, TransferableMessage message) {
  // The description must be made before the move below, which takes the ports out of `message`.
  // The kept value is shared with DeliverPortMessage, so the later call of either kind replaces
  // it.
  Log("PostPortMessage(\"" + channel + "\", " + Describe(message) + ")");
  last_port_message_ = std::move(message);
}

void RecordingInterfaces::SendMessageSync(bool internal,
                                          const std::string& channel,
                                          StructuredCloneMessage arguments,
                                          SendMessageSyncCallback callback) {
  Log(ChannelCall("SendMessageSync", internal, channel, arguments));
  AnswerValue(std::move(callback));
}

// The result has to be ready on return, so hold mode has no effect here.
bool RecordingInterfaces::SendMessageSync(bool internal,
                                          const std::string& channel,
                                          StructuredCloneMessage arguments,
                                          StructuredCloneMessage* result) {
  Log(ChannelCall("SendMessageSync", internal, channel, arguments));
  *result = MakeValueAnswer();
  return true;
}

void RecordingInterfaces::SendToEmbedder(const std::string& channel,
                                         StructuredCloneMessage arguments) {
  Log("SendToEmbedder(\"" + channel + "\", " + Describe(arguments) + ")");
}

void RecordingInterfaces::DeliverMessage(bool internal,
                                         const std::string& channel,
                                         StructuredCloneMessage arguments) {
  Log(ChannelCall("DeliverMessage", internal, channel, arguments));
}

void RecordingInterfaces::DeliverPortMessage(const std::string& channel,
                                             TransferableMessage message) {
  Log("DeliverPortMessage(\"" + channel + "\", " + Describe(message) + ")");
  last_port_message_ = std::move(message);
}

void RecordingInterfaces::TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) {
  // Records only whether the file is valid, as the handle itself has no value that could be
  // compared between runs.
  Log(std::string("TakeHeapSnapshot(") + (file.IsValid() ? "file" : "no file") + ")");
  // In hold mode the snapshot is not written either; only the callback outlives the call.
  if (hold_answers_) {
    held_snapshot_answers_.push_back(std::move(callback));
    return;
  }
  // strlen leaves out the terminating null, so 15 bytes are written.
  const int length = static_cast<int>(std::strlen(kSnapshotText));
  // && skips the write for an invalid file. That case and a write of fewer than `length` bytes
  // both answer false.
  std::move(callback).Run(file.IsValid() &&
                          file.WriteAtCurrentPos(kSnapshotText, length) == length);
}

void RecordingInterfaces::AcceptSuggestion(const std::u16string& value) {
  Log("AcceptSuggestion(" + Quoted(value) + ")");
}

void RecordingInterfaces::ShowSuggestionPopup(const gfx::RectF& bounds,
                                              const std::vector<std::u16string>& values,
                                              const std::vector<std::u16string>& labels) {
  // %g drops trailing zeros and keeps six significant digits: 10, 20.5, 100 and 30 print as
  // "(10,20.5 100x30)".
  Log(base::StringPrintf("ShowSuggestionPopup((%g,%g %gx%g), ", bounds.x(), bounds.y(),
                         bounds.width(), bounds.height()) +
      DescribeList(values) + ", " + DescribeList(labels) + ")");
}

void RecordingInterfaces::HideSuggestionPopup() {
  Log("HideSuggestionPopup()");
}

void RecordingInterfaces::NotifyFirstNonEmptyLayout() {
  Log("NotifyFirstNonEmptyLayout()");
}

void RecordingInterfaces::NotifyDraggableRegions(std::vector<DraggableRegion> regions) {
  std::string text;
  for (const auto& region : regions) {
    // Empty text marks the first region, which gets no comma. A draggable region at the origin,
    // 100 by 30, gives "{1 0,0 100x30}".
    text += base::StringPrintf("%s{%d %d,%d %dx%d}", text.empty() ? "" : ",", region.draggable,
                               region.x, region.y, region.width, region.height);
  }
  Log("NotifyDraggableRegions([" + text + "])");
}

void RecordingInterfaces::SetTemporaryZoom(double level) {
  Log(base::StringPrintf("SetTemporaryZoom(%g)", level));
}

// The same log line as the form below, but here the answer can be held back.
void RecordingInterfaces::GetZoomLevel(GetZoomLevelCallback callback) {
  Log("GetZoomLevel()");
  if (hold_answers_)
    held_zoom_answers_.push_back(std::move(callback));
  else
    std::move(callback).Run(kZoomAnswer);
}

// Answers through the pointer before returning, regardless of hold mode.
bool RecordingInterfaces::GetZoomLevel(double* level) {
  Log("GetZoomLevel()");
  *level = kZoomAnswer;
  return true;
}

void RecordingInterfaces::StartScriptService(UtilityScriptParams params) {
  // Rendered before the move, since the parameters carry a port and endpoints that leave `params`
  // with it.
  Log("StartScriptService(" + Describe(params) + ")");
  last_script_params_ = std::move(params);
}

}  // namespace brindlex::test
