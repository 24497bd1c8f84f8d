// The wire form of every method, as one table used both ways: each row's call made through the
// interface's proxy must write the row's bytes (and read the row's answer bytes into the row's
// answer), and the row's bytes sent raw to the interface's stub must reach the implementation
// as the same call (which answers with the row's answer bytes). The rows' ids, record sizes and
// field offsets are also held against the interfaces' validation tables.
//
// The bytes were written from the wire description (record header, fields in order, each nested
// object appended whole before the next field, padding to 8), independently of the code.
#include <fcntl.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/string_printf.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"
#include "src/ipc/contents_utility_ipc.h"
#include "src/ipc/main_to_renderer_ipc.h"
#include "src/ipc/renderer_to_main_ipc.h"
#include "src/ipc/suggestion_accept_ipc.h"
#include "src/ipc/suggestion_popup_ipc.h"
#include "src/ipc/testing/raw_messages.h"
#include "src/ipc/testing/recording_interfaces.h"
#include "src/ipc/testing/service_thread.h"
#include "src/ipc/utility_script_ipc.h"

namespace brindlex::test {
namespace {

// One pointer per interface: proxies, or an implementation called directly.
struct Ends {
  // DirectEnds and ProxyEnds fill this struct by position, so a new interface needs its member
  // here and its entry at the same place in both lists.
  RendererToMainIpc* renderer_to_main;
  MainToRendererIpc* main_to_renderer;
  SuggestionAcceptIpc* suggestion_accept;
  SuggestionPopupIpc* suggestion_popup;
  ContentsUtilityIpc* contents_utility;
  UtilityScriptIpc* utility_script;
};

// One recorder implements the six interfaces, so the same pointer converts to each member's type.
// A row's call then lands in a single log, whichever interface it uses.
Ends DirectEnds(RecordingInterfaces* impl) {
  return {impl, impl, impl, impl, impl, impl};
}

using Answers = std::vector<std::string>;

// The rows name their members with designated initialisers, which C++ accepts only in declaration
// order. Moving a member here therefore means moving it in the rows too.
struct GoldenCase {
  // Comes from the interface's Name_, which is also the key of the fixture's two peer maps and the
  // name InfoFor searches for. A literal that differed would find no peer.
  const char* interface_name;
  const char* method;
  // Position of the method in its interface's table, counted from 0 and compared with what
  // FindMethod reports. Both forms of a synchronous method carry the same ordinal and id.
  uint32_t ordinal;
  uint32_t id;
  // Header flags of the request: 0 in the rows without an answer, 1 where the answer goes to a
  // callback, and 5 where the caller blocks for it.
  uint32_t flags;
  // Size of the parameter record alone, its 8-byte header included but nothing that its fields
  // point to. Three 8-byte fields give 8 + 3 * 8 = 32, which is also the first number of such a
  // row's payload.
  uint32_t record_size;
  // Counted from the start of the parameter record, so the first field is at 8, behind the header.
  // A method without parameters has an empty list and a record of 8 bytes.
  std::vector<uint32_t> field_offsets;
  // The parameter record and everything after it.
  std::string payload;
  // Handles travel beside the bytes; the payload holds only their indexes. The proxy test compares
  // this count with what arrived, and the stub test attaches this many handles to the raw message.
  size_t handle_count;
  // For calls: the answer record as the stub's responder writes it, and what the proxy's caller
  // gets from it.
  std::string answer_payload;
  // The answer as the row's own callback or out-parameter code formats it. It is compared as text,
  // so rows with different answer types can share one Answers list.
  std::string answer_text;
  // Makes the call; the answers it receives are appended.
  std::function<void(const Ends&, Answers*)> call;
};

// Bytes 0..15: the sender's agent cluster id in every serialised value below.
AgentClusterId TestClusterId() {
  // Sixteen different byte values make a swapped or shifted copy of the id show up in the
  // comparison, which a repeated value would hide.
  AgentClusterId id;
  for (size_t i = 0; i < id.size(); ++i)
    id[i] = static_cast<uint8_t>(i);
  return id;
}

// Uses the one cluster id for each value, which is what lets the rows share CLONE_RECORD_FOLLOWS;
// rows then differ only in the byte array behind that record.
StructuredCloneMessage Clone(std::vector<uint8_t> bytes) {
  return MakeCloneMessage(std::move(bytes), TestClusterId());
}

// The descriptor takes one end of a new pipe, and the other end stays behind in the local pipe.
// That is enough here, since the rows check the id, the sequence number and the number of handles,
// and send nothing through the port.
ipc::MessagePortDescriptor Port(uint64_t low, uint64_t high, uint64_t sequence_number) {
  ipc::MessagePipe pipe;
  return ipc::MessagePortDescriptor(std::move(pipe.handle0), ipc::PortId{low, high},
                                    sequence_number);
}

// As with Port, only one end is passed on. The version is written next to the handle index, so
// rows that use different versions can tell two endpoints apart.
PendingInterfaceEndpoint Endpoint(uint32_t version) {
  ipc::MessagePipe pipe;
  return PendingInterfaceEndpoint(std::move(pipe.handle0), version);
}

// Gives the file parameter a real descriptor to send as a handle without leaving a file on disk.
base::File DevNull() {
  return base::File(open("/dev/null", O_RDWR | O_CLOEXEC));
}

// The callback keeps a bare pointer to the caller's list, so that list must still exist when the
// answer arrives. The proxy test ensures this by waiting for the answer before its list goes out
// of scope.
auto ValueAnswerTo(Answers* answers) {
  return base::BindOnce(
      [](Answers* answers, StructuredCloneMessage result) { answers->push_back(Describe(result)); },
      answers);
}

// Record snippets that several rows share (one group of 8 bytes a line).
#define CLONE_RECORD_FOLLOWS                     \
  "20 00 00 00 00 00 00 00 " /* header: 32 */    \
  "18 00 00 00 00 00 00 00 " /* bytes at +24 */  \
  "00 01 02 03 04 05 06 07 " /* agent cluster */ \
  "08 09 0a 0b 0c 0d 0e 0f "

// An offset counts from the field that holds it. The result field is at byte 8 and holds 8, so the
// value record starts at 8 + 8 = 16. Its bytes field is at 16 + 8 = 24 and holds 0x18, which leads
// to 48, right behind the 32-byte record. The array there gives its size as 9, an 8-byte header
// and one byte, without the padding.
constexpr char kValueAnswer[] =
    "10 00 00 00 00 00 00 00 "  // answer record: 16
    "08 00 00 00 00 00 00 00 "  // result at +8
    "20 00 00 00 00 00 00 00 "  // cloneable message
    "18 00 00 00 00 00 00 00 "
    "11 11 11 11 11 11 11 11 "
    "11 11 11 11 11 11 11 11 "
    "09 00 00 00 01 00 00 00 "  // one byte
    "aa 00 00 00 00 00 00 00 ";

// Built on first use and never deleted, so references to the rows stay valid through the whole run
// and no destructor runs at exit. The order of rows matters little to the tests, as each one is
// waited for before the next begins.
const std::vector<GoldenCase>& Cases() {
  static const auto* cases = new std::vector<GoldenCase>{
      {.interface_name = RendererToMainIpc::Name_,
       .method = "SendMessage",
       .ordinal = 0,
       .id = 0x587d7c19,
       .flags = 0,
       .record_size = 32,
       .field_offsets = {8, 16, 24},
       .payload =
           "20 00 00 00 00 00 00 00 "  // record: 32 bytes, version 0
           "01 00 00 00 00 00 00 00 "  // internal
           "10 00 00 00 00 00 00 00 "  // channel at +16
           "18 00 00 00 00 00 00 00 "  // arguments at +24
           "0a 00 00 00 02 00 00 00 "  // "ch"
           "63 68 00 00 00 00 00 00 " CLONE_RECORD_FOLLOWS "0b 00 00 00 03 00 00 00 "  // 01 02 03
           "01 02 03 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // Following the offsets: the channel field at 16 holds 0x10 and leads to 32, where
             // the string takes 8 + 2 bytes, padded to 16. The arguments field at 24 holds 0x18
             // and leads to 48, the first byte after that padding.
             ends.renderer_to_main->SendMessage(true, "ch", Clone({1, 2, 3}));
           }},
      // An empty channel is an array of no elements, not a null; so are empty value bytes.
      {.interface_name = RendererToMainIpc::Name_,
       .method = "InvokeMessage",
       .ordinal = 1,
       .id = 0x2600163c,
       .flags = 1,
       .record_size = 32,
       .field_offsets = {8, 16, 24},
       .payload = "20 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "  // "": header only
       CLONE_RECORD_FOLLOWS "08 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = kValueAnswer,
       .answer_text = Describe(MakeValueAnswer()),
       .call =
           [](const Ends& ends, Answers* answers) {
             // The empty string still takes its 8-byte header, so it fills bytes 32 to 39 and the
             // arguments begin at 24 + 0x10 = 40. A null would instead be an offset of 0 with
             // nothing appended.
             ends.renderer_to_main->InvokeMessage(false, "", Clone({}), ValueAnswerTo(answers));
           }},
      {.interface_name = RendererToMainIpc::Name_,
       .method = "PostPortMessage",
       .ordinal = 2,
       .id = 0x210e7f7e,
       .flags = 0,
       .record_size = 24,
       .field_offsets = {8, 16},
       .payload = "18 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "  // channel
                  "18 00 00 00 00 00 00 00 "  // message
                  "09 00 00 00 01 00 00 00 "  // "p"
                  "70 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "  // transferable message: 24
                  "10 00 00 00 00 00 00 00 "  // its value
                  "38 00 00 00 00 00 00 00 "  // its ports
       CLONE_RECORD_FOLLOWS "09 00 00 00 01 00 00 00 "
                  "ff 00 00 00 00 00 00 00 "
                  "10 00 00 00 01 00 00 00 "  // list of one port
                  "08 00 00 00 00 00 00 00 "
                  "28 00 00 00 00 00 00 00 "  // port descriptor: 40
                  "00 00 00 00 00 00 00 00 "  // handle 0
                  "01 00 00 00 00 00 00 00 "  // id
                  "02 00 00 00 00 00 00 00 "
                  "03 00 00 00 00 00 00 00 ",  // sequence number
       .handle_count = 1,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // Offsets inside the message record count from its own fields. The value field at +8
             // holds 0x10 and leads to +24. That value takes 32 bytes and its array 16 more, so
             // the ports begin at +72, which is the ports field at +16 plus 0x38.
             TransferableMessage message;
             message.message = Clone({0xff});
             // Three different numbers show whether the two halves of the id or the sequence
             // number change places. The pipe end itself appears in the bytes as index 0 and is
             // counted in handle_count.
             message.ports.push_back(Port(1, 2, 3));
             ends.renderer_to_main->PostPortMessage("p", std::move(message));
           }},
      {.interface_name = RendererToMainIpc::Name_,
       .method = "SendMessageSync",
       .ordinal = 3,
       .id = 0x44192aec,
       .flags = 5,
       .record_size = 32,
       .field_offsets = {8, 16, 24},
       .payload = "20 00 00 00 00 00 00 00 "
                  "01 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "
                  "0c 00 00 00 04 00 00 00 "
                  "73 79 6e 63 00 00 00 00 " CLONE_RECORD_FOLLOWS "09 00 00 00 01 00 00 00 "
                  "09 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = kValueAnswer,
       .answer_text = Describe(MakeValueAnswer()),
       .call =
           [](const Ends& ends, Answers* answers) {
             // A failed call appends nothing, so the proxy test sees an empty answer list and its
             // wait for one answer fails, rather than comparing a result that was never filled in.
             StructuredCloneMessage result;
             if (ends.renderer_to_main->SendMessageSync(true, "sync", Clone({9}), &result))
               answers->push_back(Describe(result));
           }},
      // The callback form of a synchronous method is an ordinary call.
      {.interface_name = RendererToMainIpc::Name_,
       .method = "SendMessageSync",
       .ordinal = 3,
       .id = 0x44192aec,
       .flags = 1,
       .record_size = 32,
       .field_offsets = {8, 16, 24},
       .payload = "20 00 00 00 00 00 00 00 "
                  "01 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "
                  "0c 00 00 00 04 00 00 00 "
                  "73 79 6e 63 00 00 00 00 " CLONE_RECORD_FOLLOWS "09 00 00 00 01 00 00 00 "
                  "09 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = kValueAnswer,
       .answer_text = Describe(MakeValueAnswer()),
       .call =
           [](const Ends& ends, Answers* answers) {
             // Passing a callback instead of an out-parameter picks the other overload. Ordinal,
             // id and payload equal those of the blocking row above; the request differs in its
             // flags, 1 in place of 5.
             ends.renderer_to_main->SendMessageSync(true, "sync", Clone({9}),
                                                    ValueAnswerTo(answers));
           }},
      {.interface_name = RendererToMainIpc::Name_,
       .method = "SendToEmbedder",
       .ordinal = 4,
       .id = 0x685a832f,
       .flags = 0,
       .record_size = 24,
       .field_offsets = {8, 16},
       .payload = "18 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "
                  "09 00 00 00 01 00 00 00 "
                  "65 00 00 00 00 00 00 00 " CLONE_RECORD_FOLLOWS "0a 00 00 00 02 00 00 00 "
                  "04 05 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // There is no boolean in this method, so the channel offset is the first field, at 8.
             // It holds 0x10 and leads to 24, directly behind the 24-byte record.
             ends.renderer_to_main->SendToEmbedder("e", Clone({4, 5}));
           }},
      {.interface_name = MainToRendererIpc::Name_,
       .method = "DeliverMessage",
       .ordinal = 0,
       .id = 0x5ae7b6e9,
       .flags = 0,
       .record_size = 32,
       .field_offsets = {8, 16, 24},
       .payload = "20 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "
                  "0f 00 00 00 07 00 00 00 "
                  "64 65 6c 69 76 65 72 00 " CLONE_RECORD_FOLLOWS "09 00 00 00 01 00 00 00 "
                  "06 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // Seven characters give an array size of 8 + 7 = 15, written as 0x0f. One byte of
             // padding follows so that the arguments start on a multiple of 8.
             ends.main_to_renderer->DeliverMessage(false, "deliver", Clone({6}));
           }},
      {.interface_name = MainToRendererIpc::Name_,
       .method = "DeliverPortMessage",
       .ordinal = 1,
       .id = 0x4f784d68,
       .flags = 0,
       .record_size = 24,
       .field_offsets = {8, 16},
       .payload = "18 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "
                  "09 00 00 00 01 00 00 00 "
                  "71 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "38 00 00 00 00 00 00 00 " CLONE_RECORD_FOLLOWS "09 00 00 00 01 00 00 00 "
                  "07 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 ",  // no ports
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // With the ports left empty, the list is still written as an 8-byte header with a
             // count of 0 and the offset to it is not null. No handle goes along, in contrast to
             // the PostPortMessage row.
             TransferableMessage message;
             message.message = Clone({7});
             ends.main_to_renderer->DeliverPortMessage("q", std::move(message));
           }},
      {.interface_name = MainToRendererIpc::Name_,
       .method = "TakeHeapSnapshot",
       .ordinal = 2,
       .id = 0x67f9196b,
       .flags = 1,
       .record_size = 16,
       .field_offsets = {8},
       .payload = "10 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 00 00 00 ",  // handle 0
       .handle_count = 1,
       .answer_payload = "10 00 00 00 00 00 00 00 "
                         "01 00 00 00 00 00 00 00 ",
       .answer_text = "true",
       .call =
           [](const Ends& ends, Answers* answers) {
             // The file is sent as a handle, so its 8-byte field holds index 0 and handle_count is
             // 1. A boolean answer also occupies a full 8-byte slot, which makes the answer record
             // 16 bytes.
             ends.main_to_renderer->TakeHeapSnapshot(
                 DevNull(), base::BindOnce(
                                [](Answers* answers, bool success) {
                                  answers->push_back(success ? "true" : "false");
                                },
                                answers));
           }},
      {.interface_name = SuggestionAcceptIpc::Name_,
       .method = "AcceptSuggestion",
       .ordinal = 0,
       .id = 0x17c6634a,
       .flags = 0,
       .record_size = 16,
       .field_offsets = {8},
       .payload = "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "  // value at +8
                  "10 00 00 00 00 00 00 00 "  // 16-bit text record
                  "08 00 00 00 00 00 00 00 "
                  "0c 00 00 00 02 00 00 00 "  // two units
                  "68 00 e9 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call = [](const Ends& ends,
                  Answers*) { ends.suggestion_accept->AcceptSuggestion(u"h\u00e9"); }},
      // A width of 0 is a rectangle like any other.
      {.interface_name = SuggestionPopupIpc::Name_,
       .method = "ShowSuggestionPopup",
       .ordinal = 0,
       .id = 0x63a0fa3c,
       .flags = 0,
       .record_size = 32,
       .field_offsets = {8, 16, 24},
       .payload = "20 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "  // bounds at +32
                  "28 00 00 00 00 00 00 00 "  // values at +56
                  "78 00 00 00 00 00 00 00 "  // labels at +144
                  "18 00 00 00 00 00 00 00 "  // float rectangle
                  "00 00 c0 3f 00 00 00 40 "  // 1.5, 2
                  "00 00 f0 41 00 00 00 00 "  // 30, 0
                  "18 00 00 00 02 00 00 00 "  // two values
                  "10 00 00 00 00 00 00 00 "
                  "28 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "0a 00 00 00 01 00 00 00 "
                  "61 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "0c 00 00 00 02 00 00 00 "
                  "62 00 63 00 00 00 00 00 "
                  "10 00 00 00 01 00 00 00 "  // one label, empty
                  "08 00 00 00 00 00 00 00 "
                  "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // Each text element is a 16-byte record followed by its character array. The first
             // value begins at +24 in the list, the list field at +8 plus 0x10. Record and padded
             // array take 32 bytes, so the second begins at +56, which is the field at +16 plus
             // 0x28.
             ends.suggestion_popup->ShowSuggestionPopup(gfx::RectF(1.5f, 2, 30, 0), {u"a", u"bc"},
                                                        {u""});
           }},
      {.interface_name = SuggestionPopupIpc::Name_,
       .method = "HideSuggestionPopup",
       .ordinal = 1,
       .id = 0x6df135e7,
       .flags = 0,
       .record_size = 8,
       .field_offsets = {},
       .payload = "08 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call = [](const Ends& ends, Answers*) { ends.suggestion_popup->HideSuggestionPopup(); }},
      {.interface_name = ContentsUtilityIpc::Name_,
       .method = "NotifyFirstNonEmptyLayout",
       .ordinal = 0,
       .id = 0x6ffe7c6c,
       .flags = 0,
       .record_size = 8,
       .field_offsets = {},
       .payload = "08 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call = [](const Ends& ends,
                  Answers*) { ends.contents_utility->NotifyFirstNonEmptyLayout(); }},
      {.interface_name = ContentsUtilityIpc::Name_,
       .method = "NotifyDraggableRegions",
       .ordinal = 1,
       .id = 0x5dd28961,
       .flags = 0,
       .record_size = 16,
       .field_offsets = {8},
       .payload = "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "18 00 00 00 02 00 00 00 "  // two regions
                  "10 00 00 00 00 00 00 00 "
                  "38 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "  // region: draggable, bounds
                  "01 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "  // integer rectangle 1,2 3x4
                  "01 00 00 00 02 00 00 00 "
                  "03 00 00 00 04 00 00 00 "
                  "18 00 00 00 00 00 00 00 "  // region: not draggable
                  "00 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "18 00 00 00 00 00 00 00 "  // -5,6 7x8
                  "fb ff ff ff 06 00 00 00 "
                  "07 00 00 00 08 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // The region struct is flat, but on the wire its four numbers form a rectangle record
             // of their own. A region thus takes 24 + 24 = 48 bytes: the first starts at +24 in
             // the list, the second at +72, which is 16 + 0x38. The negative x checks that the
             // sign survives, -5 being fb ff ff ff in little-endian two's complement.
             ends.contents_utility->NotifyDraggableRegions(
                 {{.draggable = true, .x = 1, .y = 2, .width = 3, .height = 4},
                  {.draggable = false, .x = -5, .y = 6, .width = 7, .height = 8}});
           }},
      {.interface_name = ContentsUtilityIpc::Name_,
       .method = "NotifyDraggableRegions",
       .ordinal = 1,
       .id = 0x5dd28961,
       .flags = 0,
       .record_size = 16,
       .field_offsets = {8},
       .payload = "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 ",  // a list of no elements
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call = [](const Ends& ends,
                  Answers*) { ends.contents_utility->NotifyDraggableRegions({}); }},
      {.interface_name = ContentsUtilityIpc::Name_,
       .method = "SetTemporaryZoom",
       .ordinal = 2,
       .id = 0x1fd13ae4,
       .flags = 0,
       .record_size = 16,
       .field_offsets = {8},
       .payload = "10 00 00 00 00 00 00 00 "
                  "00 00 00 00 00 00 04 40 ",  // 2.5
       .handle_count = 0,
       .answer_payload = "",
       .answer_text = "",
       .call = [](const Ends& ends, Answers*) { ends.contents_utility->SetTemporaryZoom(2.5); }},
      {.interface_name = ContentsUtilityIpc::Name_,
       .method = "GetZoomLevel",
       .ordinal = 3,
       .id = 0x613240dd,
       .flags = 5,
       .record_size = 8,
       .field_offsets = {},
       .payload = "08 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "10 00 00 00 00 00 00 00 "
                         "00 00 00 00 00 00 f8 3f ",  // 1.5
       .answer_text = "1.5",
       .call =
           [](const Ends& ends, Answers* answers) {
             // Starts at a value other than the expected 1.5, so a call that reported success
             // without storing the level would give "0" and fail the comparison.
             double level = 0;
             if (ends.contents_utility->GetZoomLevel(&level))
               answers->push_back(base::StringPrintf("%g", level));
           }},
      {.interface_name = ContentsUtilityIpc::Name_,
       .method = "GetZoomLevel",
       .ordinal = 3,
       .id = 0x613240dd,
       .flags = 1,
       .record_size = 8,
       .field_offsets = {},
       .payload = "08 00 00 00 00 00 00 00 ",
       .handle_count = 0,
       .answer_payload = "10 00 00 00 00 00 00 00 "
                         "00 00 00 00 00 00 f8 3f ",
       .answer_text = "1.5",
       .call =
           [](const Ends& ends, Answers* answers) {
             // The callback form of the same method: the request bytes match the blocking row, and
             // the level comes as an argument instead of through a pointer.
             ends.contents_utility->GetZoomLevel(base::BindOnce(
                 [](Answers* answers, double level) {
                   answers->push_back(base::StringPrintf("%g", level));
                 },
                 answers));
           }},
      {.interface_name = UtilityScriptIpc::Name_,
       .method = "StartScriptService",
       .ordinal = 0,
       .id = 0x119d7f,
       .flags = 0,
       .record_size = 16,
       .field_offsets = {8},
       .payload = "10 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "
                  "38 00 00 00 00 00 00 00 "  // UtilityScriptParams: 56
                  "30 00 00 00 00 00 00 00 "  // script path
                  "50 00 00 00 00 00 00 00 "  // script arguments
                  "68 00 00 00 00 00 00 00 "  // runtime options
                  "68 00 00 00 00 00 00 00 "  // parent port
                  "01 00 00 00 01 00 00 00 "  // loader factory: handle 1, version 1
                  "02 00 00 00 02 00 00 00 "  // network context: handle 2, version 2
                  "10 00 00 00 00 00 00 00 "  // file path record
                  "08 00 00 00 00 00 00 00 "
                  "12 00 00 00 05 00 00 00 "  // "/a.js" in 16-bit units
                  "2f 00 61 00 2e 00 6a 00 "
                  "73 00 00 00 00 00 00 00 "
                  "10 00 00 00 01 00 00 00 "  // ["x"]
                  "08 00 00 00 00 00 00 00 "
                  "09 00 00 00 01 00 00 00 "
                  "78 00 00 00 00 00 00 00 "
                  "08 00 00 00 00 00 00 00 "  // []
                  "28 00 00 00 00 00 00 00 "  // port descriptor, handle 0
                  "00 00 00 00 00 00 00 00 "
                  "05 00 00 00 00 00 00 00 "
                  "06 00 00 00 00 00 00 00 "
                  "07 00 00 00 00 00 00 00 ",
       .handle_count = 3,
       .answer_payload = "",
       .answer_text = "",
       .call =
           [](const Ends& ends, Answers*) {
             // Offsets from the start of the 56-byte record: the path at 56 takes a 16-byte record
             // and an array of 8 + 10 bytes padded to 24, so the arguments start at 96. Their list
             // and string take 32 bytes, which puts the runtime options at 128 and the port at
             // 136.
             UtilityScriptParams params;
             params.script_path = u"/a.js";
             // The runtime options are left unset on purpose for the bytes above: they must come
             // out as an empty list of 8 bytes, not as a null offset.
             params.script_arguments = {"x"};
             // Handle indexes follow the order of the fields in the record, so the port is 0, the
             // loader factory 1 and the network context 2. The port has a record of its own, while
             // the two endpoints are stored in place as an index and a version.
             params.parent_port = Port(5, 6, 7);
             params.url_loader_factory = Endpoint(1);
             params.network_context = Endpoint(2);
             // The parameters own three pipe ends, which are handed over with the call, so the
             // struct is moved and each run of the row builds a new one.
             ends.utility_script->StartScriptService(std::move(params));
           }},
  };
  return *cases;
}

// The flags tell the blocking and callback rows of one method apart in a failure message. The two
// NotifyDraggableRegions rows have equal flags and therefore print the same name.
std::string CaseName(const GoldenCase& c) {
  return base::StringPrintf("%s.%s flags %u", c.interface_name, c.method, c.flags);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  return ToHex(bytes.data(), bytes.size());
}

// Compares the names' text with each interface's table in turn. An interface that gains rows must
// be added to this list, or its first row ends in the CHECK below.
const ipc::InterfaceInfo& InfoFor(std::string_view name) {
  for (const ipc::InterfaceInfo* info :
       {&RendererToMainIpc::Info_(), &MainToRendererIpc::Info_(), &SuggestionAcceptIpc::Info_(),
        &SuggestionPopupIpc::Info_(), &ContentsUtilityIpc::Info_(), &UtilityScriptIpc::Info_()}) {
    if (name == info->name)
      return *info;
  }
  CHECK(false) << "no interface " << name;
  // Gives the function a value to return on the path after the CHECK; callers are not meant to use
  // it as an answer.
  return RendererToMainIpc::Info_();
}

// Needs no pipe or thread: it compares the rows with the static tables. A mistake in a row's id,
// size or offsets shows up here by itself, apart from the tests that send messages.
TEST(InterfaceTablesTest, RowsMatchTheValidationTables) {
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(CaseName(c));
    const ipc::InterfaceInfo& info = InfoFor(c.interface_name);
    uint32_t ordinal = 0;
    const ipc::MethodInfo* method = info.FindMethod(c.id, &ordinal);
    // Stops the test before the pointer is used below; the other comparisons in the loop let it
    // continue to further mismatches.
    ASSERT_NE(method, nullptr);
    EXPECT_STREQ(method->name, c.method);
    EXPECT_EQ(ordinal, c.ordinal);
    EXPECT_EQ(method->params->size, c.record_size);
    std::vector<uint32_t> offsets;
    for (const ipc::FieldLayout& field : method->params->fields)
      offsets.push_back(field.offset);
    // Comparing whole vectors checks the number and order of the fields as well as their offsets.
    EXPECT_EQ(offsets, c.field_offsets);
    // A row has answer bytes exactly when the method's table entry has a response record. The
    // proxy and stub tests rely on the same sign, an empty answer_payload, to decide whether to
    // wait for an answer.
    EXPECT_EQ(method->response != nullptr, !c.answer_payload.empty());
    // Checked in one direction only. A row without the flag may still belong to a synchronous
    // method, as the callback rows of SendMessageSync and GetZoomLevel do.
    if (c.flags & ipc::kMessageIsSync) {
      EXPECT_TRUE(method->sync);
    }
  }
}

TEST(InterfaceTablesTest, InterfacesHaveTheirMethodsInOrderAndDistinctHashes) {
  // Position i in ids, in hashes and in the interface's own method table means the same method, so
  // the three must be kept in one order.
  struct Expected {
    const ipc::InterfaceInfo* info;
    MethodHashRoutine (*lookup)(uint32_t);
    std::vector<uint32_t> ids;
    // Each method's hash, which its full name fixes.
    std::vector<uint32_t> hashes;
  };
  const Expected interfaces[] = {
      {&RendererToMainIpc::Info_(),
       &RendererToMainIpc::MessageToMethodInfo_,
       {0x587d7c19, 0x2600163c, 0x210e7f7e, 0x44192aec, 0x685a832f},
       {0xecb3cc05, 0xb599a85f, 0xaf38aaec, 0xfa16cefa, 0x5387c31f}},
      {&MainToRendererIpc::Info_(),
       &MainToRendererIpc::MessageToMethodInfo_,
       {0x5ae7b6e9, 0x4f784d68, 0x67f9196b},
       {0x4958cbc0, 0xceebaf61, 0x0a24fbf5}},
      {&SuggestionAcceptIpc::Info_(),
       &SuggestionAcceptIpc::MessageToMethodInfo_,
       {0x17c6634a},
       {0x7557c1bf}},
      {&SuggestionPopupIpc::Info_(),
       &SuggestionPopupIpc::MessageToMethodInfo_,
       {0x63a0fa3c, 0x6df135e7},
       {0xd6bee820, 0xd4fac1c7}},
      {&ContentsUtilityIpc::Info_(),
       &ContentsUtilityIpc::MessageToMethodInfo_,
       {0x6ffe7c6c, 0x5dd28961, 0x1fd13ae4, 0x613240dd},
       {0x2ea1f64a, 0xe225463a, 0xf6904293, 0x561bc3e0}},
      {&UtilityScriptIpc::Info_(),
       &UtilityScriptIpc::MessageToMethodInfo_,
       {0x119d7f},
       {0x5b5e242c}},
  };
  // The ids of SendMessageSync and GetZoomLevel. The loop below compares membership in both
  // directions, so a method marked synchronous without being listed here fails too.
  const std::set<uint32_t> synchronous = {0x44192aec, 0x613240dd};
  std::set<std::string> names;
  std::set<uint32_t> hashes;
  size_t method_count = 0;
  for (const Expected& expected : interfaces) {
    SCOPED_TRACE(expected.info->name);
    names.insert(expected.info->name);
    // Both size checks come before the loop because it uses one index for three lists, and a
    // shorter one would be read past its end.
    ASSERT_EQ(expected.info->methods.size(), expected.ids.size());
    ASSERT_EQ(expected.hashes.size(), expected.ids.size());
    for (size_t i = 0; i < expected.ids.size(); ++i) {
      EXPECT_EQ(expected.info->methods[i].id, expected.ids[i]);
      EXPECT_EQ(expected.info->methods[i].sync, synchronous.contains(expected.ids[i]));
      // The lookup returns a function, not the hash itself, so it is checked for null before it is
      // called.
      MethodHashRoutine routine = expected.lookup(expected.ids[i]);
      ASSERT_NE(routine, nullptr);
      EXPECT_EQ(routine(), expected.hashes[i]) << expected.info->methods[i].name;
      hashes.insert(routine());
      ++method_count;
    }
    // Ids of other interfaces map to none.
    for (const Expected& other : interfaces) {
      // Tries the first id of each other interface, which is enough to notice a lookup that
      // accepts foreign ids without comparing every pair.
      if (&other != &expected) {
        EXPECT_EQ(expected.lookup(other.ids[0]), nullptr);
      }
    }
  }
  EXPECT_EQ(names.size(), 6u) << "interface names are unique";
  // The set drops duplicates while method_count does not, so two methods with one hash, even in
  // different interfaces, make the set smaller than the count.
  EXPECT_EQ(hashes.size(), method_count) << "method hashes are distinct";
}

// Proxies on the main thread; raw peers on a service thread that record what arrives and answer
// with the row's answer bytes (a synchronous call blocks the main thread meanwhile).
// Receivers on the main thread, fed by raw peers on the main thread.
class InterfaceGoldenTest : public ipc::test::IpcTest {
 protected:
  // Gives each interface two separate pipes, one to test its proxy and one to test its stub, so
  // traffic in one test direction never reaches the peers of the other.
  InterfaceGoldenTest() {
    BindProxyLane(&renderer_to_main_);
    BindProxyLane(&main_to_renderer_);
    BindProxyLane(&suggestion_accept_);
    BindProxyLane(&suggestion_popup_);
    BindProxyLane(&contents_utility_);
    BindProxyLane(&utility_script_);
    BindStubLane(&renderer_to_main_receiver_);
    BindStubLane(&main_to_renderer_receiver_);
    BindStubLane(&suggestion_accept_receiver_);
    BindStubLane(&suggestion_popup_receiver_);
    BindStubLane(&contents_utility_receiver_);
    BindStubLane(&utility_script_receiver_);
  }
  ~InterfaceGoldenTest() override {
    // The proxy peers were created on the service thread and are destroyed there as well. It has
    // to happen in the destructor's body, while the service thread still runs; left to the member
    // destructors, they would be destroyed on the main thread.
    service_.RunAndWait([this] { proxy_peers_.clear(); });
  }

  template <typename Interface>
  void BindProxyLane(ipc::Remote<Interface>* remote) {
    ipc::MessagePipe pipe;
    remote->Bind(ipc::PendingRemote<Interface>(std::move(pipe.handle0), 0));
    // The map entry is made here on the main thread and the service thread writes only through the
    // pointer. Later insertions leave it valid, because std::map does not move its elements.
    std::unique_ptr<RawPeer>* slot = &proxy_peers_[Interface::Name_];
    // The task refers to the local pipe and slot, which is sound only because RunAndWait returns
    // after the task has finished.
    service_.RunAndWait([&] { *slot = std::make_unique<RawPeer>(std::move(pipe.handle1)); });
  }

  template <typename Interface>
  void BindStubLane(ipc::Receiver<Interface>* receiver) {
    // Both ends stay on the main thread here, so a message sent by the raw peer is handled once
    // the test runs its loop in RunUntil.
    ipc::MessagePipe pipe;
    receiver->Bind(ipc::PendingReceiver<Interface>(std::move(pipe.handle0)));
    stub_peers_[Interface::Name_] = std::make_unique<RawPeer>(std::move(pipe.handle1));
  }

  // Lists the proxies in the member order of Ends, fetching the pointers anew for each row.
  Ends ProxyEnds() {
    return {renderer_to_main_.get(), main_to_renderer_.get(), suggestion_accept_.get(),
            suggestion_popup_.get(), contents_utility_.get(), utility_script_.get()};
  }

  // Declared first so that it is destroyed last, after the peers and remotes that are connected
  // through it.
  ServiceThread service_;
  std::map<std::string, std::unique_ptr<RawPeer>> proxy_peers_;
  ipc::Remote<RendererToMainIpc> renderer_to_main_;
  ipc::Remote<MainToRendererIpc> main_to_renderer_;
  ipc::Remote<SuggestionAcceptIpc> suggestion_accept_;
  ipc::Remote<SuggestionPopupIpc> suggestion_popup_;
  ipc::Remote<ContentsUtilityIpc> contents_utility_;
  ipc::Remote<UtilityScriptIpc> utility_script_;

  // Stands before the receivers because they are given its address when constructed; in reverse
  // order, they are also destroyed before it. All six share this one log, which the stub test
  // reads as a single sequence of calls.
  RecordingInterfaces impl_;
  std::map<std::string, std::unique_ptr<RawPeer>> stub_peers_;
  ipc::Receiver<RendererToMainIpc> renderer_to_main_receiver_{&impl_};
  ipc::Receiver<MainToRendererIpc> main_to_renderer_receiver_{&impl_};
  ipc::Receiver<SuggestionAcceptIpc> suggestion_accept_receiver_{&impl_};
  ipc::Receiver<SuggestionPopupIpc> suggestion_popup_receiver_{&impl_};
  ipc::Receiver<ContentsUtilityIpc> contents_utility_receiver_{&impl_};
  ipc::Receiver<UtilityScriptIpc> utility_script_receiver_{&impl_};
};

TEST_F(InterfaceGoldenTest, ProxiesWriteTheRowsBytesAndReadTheirAnswers) {
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(CaseName(c));
    RawPeer* peer = proxy_peers_[c.interface_name].get();
    bool answers = !c.answer_payload.empty();
    // Set before the call, since a blocking call does not return to this code until the peer has
    // answered. For one-way rows it clears the answer of an earlier row with the same interface.
    peer->set_answer_payload(answers ? std::optional(ParseHex(c.answer_payload)) : std::nullopt);
    Answers received;
    c.call(ProxyEnds(), &received);
    // Waits for the request at the peer and, where the row has one, for the answer at the caller.
    // A blocking row may already have its answer here; a callback row gets it while the loop runs.
    ASSERT_TRUE(RunUntil(
        [&] { return peer->record_count() == 1 && received.size() == (answers ? 1u : 0u); }));
    // Takes the records out so that the next row on this interface can again wait for a count of
    // exactly 1.
    std::vector<RawRecord> records = peer->TakeRecords();
    EXPECT_EQ(records[0].interface_id, ipc::kPrimaryInterfaceId);
    EXPECT_EQ(records[0].name, c.id);
    EXPECT_EQ(records[0].flags, c.flags);
    EXPECT_EQ(records[0].handle_count, c.handle_count);
    // The row's text is parsed and printed again so that its spacing does not count, and a
    // mismatch is shown as readable hex.
    EXPECT_EQ(Hex(records[0].payload), Hex(ParseHex(c.payload)));
    if (answers) {
      EXPECT_EQ(received[0], c.answer_text);
    }
  }
  // Checked once after the loop, because a connection that was closed by any row would still be
  // closed here.
  for (const auto& [name, peer] : proxy_peers_)
    EXPECT_FALSE(peer->disconnected()) << name;
}

TEST_F(InterfaceGoldenTest, StubsReadTheRowsBytesAndWriteTheirAnswers) {
  // Any recognisable number would do; the response has to carry the same one back, which is how an
  // answer is matched to its request.
  constexpr uint64_t kRequestId = 7;
  for (const GoldenCase& c : Cases()) {
    SCOPED_TRACE(CaseName(c));
    RecordingInterfaces direct;
    Answers ignored;
    // Making the same call on a separate recorder yields the expected log entry, so the rows need
    // no written description of their arguments. If stub and direct call log the same text, the
    // arguments survived the decoding.
    c.call(DirectEnds(&direct), &ignored);
    ASSERT_EQ(direct.log().size(), 1u);

    RawPeer* peer = stub_peers_[c.interface_name].get();
    bool answers = !c.answer_payload.empty();
    // The shared log grows from row to row, so the wait below looks for one entry more than before
    // instead of a fixed count.
    size_t calls_before = impl_.log().size();
    // Sends the row's bytes without using a proxy, so an error made alike in the writing and the
    // reading code cannot cancel itself out.
    ASSERT_TRUE(
        peer->Send(MakeRawMessage(c.id, c.flags, kRequestId, ParseHex(c.payload), c.handle_count)));
    ASSERT_TRUE(RunUntil([&] {
      return impl_.log().size() == calls_before + 1 && peer->record_count() == (answers ? 1 : 0);
    }));
    EXPECT_EQ(impl_.log().back(), direct.log().back());
    if (!answers)
      continue;
    std::vector<RawRecord> records = peer->TakeRecords();
    EXPECT_EQ(records[0].name, c.id);
    // A response repeats the synchronous bit of its request: a request with flags 5 expects both
    // bits, one with flags 1 expects the response bit alone.
    EXPECT_EQ(records[0].flags, ipc::kMessageIsResponse | (c.flags & ipc::kMessageIsSync));
    EXPECT_EQ(records[0].request_id, kRequestId);
    EXPECT_EQ(Hex(records[0].payload), Hex(ParseHex(c.answer_payload)));
  }
  for (const auto& [name, peer] : stub_peers_)
    EXPECT_FALSE(peer->disconnected()) << name;
}

// Malformed answers to synchronous calls, on a thread that reads its pipes through the IPC thread
// and on one that reads them itself while it waits: the call answers false, its out-parameter
// stays as it was, and the refused answer closes the connection.

void CheckMalformedSynchronousAnswers(ServiceThread* service) {
  // A valid answer is a 16-byte record. The first case declares 8 bytes and has no field; the
  // second declares 16 but ends after 10. The third has the right size with a field of zeros,
  // which is a null where SendMessageSync needs a value and 0.0 where GetZoomLevel needs a number.
  const struct {
    const char* what;
    const char* payload;
    bool zoom_refuses;  // a record of zeros is a valid zoom level
  } cases[] = {
      {"answer record too small", "08 00 00 00 00 00 00 00", true},
      {"answer record cut short", "10 00 00 00 00 00 00 00 00 00", true},
      {"null answer", "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh peers and remotes for each case, because a refused answer closes its connection and
    // would make the following case fail for the wrong reason.
    std::unique_ptr<RawPeer> zoom_peer;
    std::unique_ptr<RawPeer> clone_peer;
    ipc::Remote<ContentsUtilityIpc> zoom;
    ipc::Remote<RendererToMainIpc> clone;
    {
      ipc::MessagePipe zoom_pipe;
      ipc::MessagePipe clone_pipe;
      zoom.Bind(ipc::PendingRemote<ContentsUtilityIpc>(std::move(zoom_pipe.handle0), 0));
      clone.Bind(ipc::PendingRemote<RendererToMainIpc>(std::move(clone_pipe.handle0), 0));
      // The peers are created on the service thread so that they can answer while this thread is
      // blocked in the call. The answers are set in the same task, before any request is sent.
      service->RunAndWait([&] {
        zoom_peer = std::make_unique<RawPeer>(std::move(zoom_pipe.handle1));
        clone_peer = std::make_unique<RawPeer>(std::move(clone_pipe.handle1));
        zoom_peer->set_answer_payload(ParseHex(c.payload));
        clone_peer->set_answer_payload(ParseHex(c.payload));
      });
    }
    if (c.zoom_refuses) {
      // Neither 0 nor a value found in the payloads, so a partial write to the level would be
      // noticed.
      double level = 2.5;
      EXPECT_FALSE(zoom->GetZoomLevel(&level));
      EXPECT_EQ(level, 2.5) << "the out-parameter is left as it was";
      EXPECT_FALSE(zoom->GetZoomLevel(&level)) << "the connection is closed";
    }
    // Differs from the {9} that is sent, so the comparison below notices both a cleared result and
    // one filled from the request.
    StructuredCloneMessage result = Clone({7});
    EXPECT_FALSE(clone->SendMessageSync(false, "sync", Clone({9}), &result));
    EXPECT_EQ(Describe(result), Describe(Clone({7})));
    // The second call fails because the first refused answer closed the connection, not because of
    // its own answer.
    EXPECT_FALSE(clone->SendMessageSync(false, "again", Clone({9}), &result));
    // Returns the peers to the thread that created them before the local pointers go out of scope
    // on this one.
    service->RunAndWait([&] {
      zoom_peer.reset();
      clone_peer.reset();
    });
  }
}

TEST_F(InterfaceGoldenTest, SynchronousCallsRefuseMalformedAnswers) {
  CheckMalformedSynchronousAnswers(&service_);
}

class DirectReadingSynchronousCallTest : public ipc::test::IpcTest {
 protected:
  // Gives the base fixture an epoll pump for the main thread. The checks are the same as in the
  // test above; what changes is the way the waiting thread receives the answer.
  DirectReadingSynchronousCallTest() : IpcTest(ipc::MessagePumpEpoll::Create()) {}

  ServiceThread service_;
};

TEST_F(DirectReadingSynchronousCallTest, MalformedAnswersAreRefused) {
  CheckMalformedSynchronousAnswers(&service_);
}

}  // namespace
}  // namespace brindlex::test
