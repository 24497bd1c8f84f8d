// The encoding of the records that the runtime's interfaces share, in one place: their layouts
// (what the IPC system validates before a stub runs) and the readers and writers that proxies,
// stubs, responders and answer forwarders call.
//
// Records (offset: field), each with its 8-byte header and padded to 8 (the cloneable and
// transferable messages are the engine's, engine/ipc/transferable_message_record.h):
//   float rectangle     24  8 x; 12 y; 16 width; 20 height (32-bit floats)
//   integer rectangle   24  8 x; 12 y; 16 width; 20 height (32-bit signed)
//   DraggableRegion     24  8 draggable (bit 0); 16 integer rectangle
//   file path           16  8 array of 16-bit code units (the 16-bit text encoding)
//   UtilityScriptParams 56  8 file path; 16 list of texts; 24 list of texts; 32 message-port
//                           descriptor; 40 and 48 interface endpoints
// and the method records that several methods share:
//   channel message     32  8 internal (bit 0); 16 channel (text); 24 arguments (cloneable)
//   port message        24  8 channel (text); 16 message (transferable)
//   value answer        16  8 result (cloneable)
//   boolean answer      16  8 success (bit 0)
//   number record       16  8 64-bit float
//   empty record         8
//
// Every offset, text, list, record, handle and endpoint is required (none may be null), and so
// is every list element. Writers append in record order (see message_builder.h). Readers fail
// (false) on anything they cannot read, and on a rectangle with a negative width or height;
// a failed read is reported by the IPC system as "deserialisation failed" and nothing is
// dispatched. Readers leave their output in an unspecified state when they fail.
//
// Threading: stateless; any thread.
#ifndef SRC_IPC_INTERFACE_ENCODING_H_
#define SRC_IPC_INTERFACE_ENCODING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"
#include "engine/ipc/transferable_message_record.h"
#include "engine/ui/geometry.h"
#include "src/bindings/structured_clone_message.h"
#include "src/bindings/transferable_message.h"
#include "src/ipc/interface_records.h"

namespace brindlex {

inline constexpr uint32_t kEmptyRecordSize = 8;
// The engine's own records of values and transferred ports.
using ipc::kCloneableMessageLayout;
using ipc::kCloneableMessageSize;
using ipc::kTransferableMessageLayout;
using ipc::kTransferableMessageSize;
inline constexpr uint32_t kRectangleSize = 24;
inline constexpr uint32_t kDraggableRegionSize = 24;
inline constexpr uint32_t kFilePathSize = 16;
inline constexpr uint32_t kUtilityScriptParamsSize = 56;
inline constexpr uint32_t kChannelMessageSize = 32;
inline constexpr uint32_t kPortMessageSize = 24;
inline constexpr uint32_t kSingleFieldRecordSize = 16;

extern const ipc::RecordLayout kEmptyRecordLayout;
extern const ipc::RecordLayout kFloatRectangleLayout;
extern const ipc::RecordLayout kIntegerRectangleLayout;
extern const ipc::RecordLayout kDraggableRegionLayout;
extern const ipc::RecordLayout kUtilityScriptParamsLayout;
extern const ipc::RecordLayout kChannelMessageLayout;
extern const ipc::RecordLayout kPortMessageLayout;
extern const ipc::RecordLayout kValueAnswerLayout;
extern const ipc::RecordLayout kBooleanAnswerLayout;
extern const ipc::RecordLayout kNumberRecordLayout;

// Serialised values. The form that takes the value by value moves the bytes the message owns
// into the IPC message instead of copying them (a large value then goes out without a copy);
// the bytes on the wire are the same.
void WriteCloneMessage(ipc::RecordWriter& record,
                       uint32_t field,
                       const StructuredCloneMessage& message);
void WriteCloneMessage(ipc::RecordWriter& record, uint32_t field, StructuredCloneMessage&& message);
// The value's bytes are copied out of the IPC message: the result owns them.
bool ReadCloneMessage(const ipc::RecordReader& record,
                      uint32_t field,
                      StructuredCloneMessage* message);
// Moves the ports' pipes into the IPC message.
void WriteTransferableMessage(ipc::RecordWriter& record,
                              uint32_t field,
                              TransferableMessage message);
// Takes the ports' pipes out of the IPC message.
bool ReadTransferableMessage(const ipc::RecordReader& record,
                             uint32_t field,
                             TransferableMessage* message);

// Rectangles.
void WriteFloatRectangle(ipc::RecordWriter& record, uint32_t field, const gfx::RectF& rect);
bool ReadFloatRectangle(const ipc::RecordReader& record, uint32_t field, gfx::RectF* rect);
void WriteIntegerRectangle(ipc::RecordWriter& record, uint32_t field, const gfx::Rect& rect);
bool ReadIntegerRectangle(const ipc::RecordReader& record, uint32_t field, gfx::Rect* rect);

// Lists.
void WriteTextList(ipc::RecordWriter& record, uint32_t field, const std::vector<std::string>& list);
bool ReadTextList(const ipc::RecordReader& record, uint32_t field, std::vector<std::string>* list);
void WriteText16List(ipc::RecordWriter& record,
                     uint32_t field,
                     const std::vector<std::u16string>& list);
bool ReadText16List(const ipc::RecordReader& record,
                    uint32_t field,
                    std::vector<std::u16string>* list);
void WriteDraggableRegions(ipc::RecordWriter& record,
                           uint32_t field,
                           const std::vector<DraggableRegion>& regions);
bool ReadDraggableRegions(const ipc::RecordReader& record,
                          uint32_t field,
                          std::vector<DraggableRegion>* regions);

// Moves the port and both endpoints into the IPC message.
void WriteUtilityScriptParams(ipc::RecordWriter& record,
                              uint32_t field,
                              UtilityScriptParams params);
bool ReadUtilityScriptParams(const ipc::RecordReader& record,
                             uint32_t field,
                             UtilityScriptParams* params);

// The channel message record (`record` is the method's parameter record).
struct ChannelMessageParams {
  bool internal = false;
  std::string channel;
  StructuredCloneMessage arguments;
};
void WriteChannelMessage(ipc::RecordWriter& record,
                         bool internal,
                         const std::string& channel,
                         const StructuredCloneMessage& arguments);
// Moves the arguments' bytes into the IPC message.
void WriteChannelMessage(ipc::RecordWriter& record,
                         bool internal,
                         const std::string& channel,
                         StructuredCloneMessage&& arguments);
bool ReadChannelMessage(const ipc::RecordReader& record, ChannelMessageParams* params);

// The port message record.
void WritePortMessage(ipc::RecordWriter& record,
                      const std::string& channel,
                      TransferableMessage message);
bool ReadPortMessage(const ipc::RecordReader& record,
                     std::string* channel,
                     TransferableMessage* message);

// Answer records, in the shape that interface_support.h's answer helpers take.
void WriteValueAnswer(ipc::RecordWriter& record, StructuredCloneMessage result);
bool ReadValueAnswer(const ipc::RecordReader& record, StructuredCloneMessage* result);
void WriteBooleanAnswer(ipc::RecordWriter& record, bool success);
bool ReadBooleanAnswer(const ipc::RecordReader& record, bool* success);
void WriteNumberRecord(ipc::RecordWriter& record, double value);
bool ReadNumberRecord(const ipc::RecordReader& record, double* value);

}  // namespace brindlex

#endif  // SRC_IPC_INTERFACE_ENCODING_H_
