// Message validation: the checks every received message passes before any interface code sees
// it, driven by small tables that describe each interface's records.
//
//   constexpr ipc::FieldLayout kSendMessageFields[] = {
//       {.offset = 8, .kind = ipc::FieldKind::kBool},
//       {.offset = 16, .kind = ipc::FieldKind::kText},
//       {.offset = 24, .kind = ipc::FieldKind::kBytes},
//   };
//   constexpr ipc::RecordLayout kSendMessageParams{.size = 32, .fields = kSendMessageFields};
//   constexpr ipc::MethodInfo kMethods[] = {
//       {.name = "SendMessage", .id = 0x587d7c19, .params = &kSendMessageParams},
//       ...};
//   constexpr ipc::InterfaceInfo kInfo{.name = "brindlex.Example", .methods = kMethods};
//
// A record is checked against its layout: its header (size at least the layout's for version 0, a
// multiple of 8), then each field in order. Offsets must be non-null unless the field is
// nullable (error kUnexpectedNull, with the field's position counted from 1 in record order,
// booleans and numbers included), point inside the message (kIllegalPointer), at an 8-aligned
// place (kMisalignedObject), after every object already visited (kIllegalMemoryRange); arrays
// must hold their element count (kUnexpectedArrayHeader); handles must be valid indexes, each
// used once and in increasing order (kIllegalHandle; a missing required one is kUnexpectedNull).
// Nested records and arrays count towards kMaxNestingDepth (kNestingTooDeep beyond it). An error
// inside a nested record reports the field's position in that record.
//
// Threading: stateless; any thread.
#ifndef ENGINE_IPC_MESSAGE_VALIDATOR_H_
#define ENGINE_IPC_MESSAGE_VALIDATOR_H_

#include <cstdint>
#include <span>

#include "engine/ipc/message.h"
#include "engine/ipc/validation_errors.h"

namespace ipc {

inline constexpr int kMaxNestingDepth = 200;

enum class FieldKind : uint8_t {
  kBool,                // a bit of one byte: nothing to check
  kNumber,              // an integer or float: nothing to check
  kText,                // offset to an array of bytes
  kText16,              // offset to a record holding an offset to an array of 16-bit units
  kBytes,               // offset to an array of bytes (an opaque encoded value)
  kRecord,              // offset to a record described by `record`
  kList,                // offset to an array of offsets to `element` values
  kHandle,              // u32 handle index
  kInterfaceEndpoint,   // u32 handle index of a pipe, u32 version
  kAssociatedEndpoint,  // u32 interface id on the same pipe, u32 version
};

struct RecordLayout;

struct FieldLayout {
  uint32_t offset = 0;
  FieldKind kind = FieldKind::kNumber;
  // kRecord, or kList of kRecord: the nested record.
  const RecordLayout* record = nullptr;
  // kList: what each element points to (kText, kText16, kBytes or kRecord).
  FieldKind element = FieldKind::kNumber;
  bool nullable = false;
};

struct RecordLayout {
  uint32_t size = 8;
  std::span<const FieldLayout> fields;
};

struct MethodInfo {
  const char* name = "";
  uint32_t id = 0;
  const RecordLayout* params = nullptr;
  // Null for a method without answer.
  const RecordLayout* response = nullptr;
  bool sync = false;
};

struct InterfaceInfo {
  const char* name = "";
  std::span<const MethodInfo> methods;

  // Null for an id that is not this interface's; `ordinal` gets the method's position.
  const MethodInfo* FindMethod(uint32_t id, uint32_t* ordinal = nullptr) const;
};

struct ValidationResult {
  ValidationError error = ValidationError::kNone;
  uint32_t field_position = 0;

  bool ok() const { return error == ValidationError::kNone; }
};

// The header alone: sizes, version and flags that fit together, a request id where an answer is
// asked for or given.
ValidationResult ValidateMessageHeader(const Message& message);
// The record at `offset` (the payload record: message.payload_offset()) and all it points to.
ValidationResult ValidateRecord(const RecordLayout& layout, const Message& message, size_t offset);
// A call or one-way message to `info`: the header, a known method id, flags that fit the
// method, the parameter record.
ValidationResult ValidateRequest(const InterfaceInfo& info, const Message& message);
// An answer from `info`: the header, a method with an answer, the answer record.
ValidationResult ValidateResponse(const InterfaceInfo& info, const Message& message);

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_VALIDATOR_H_
