/*
 * Checks a message's header and then walks its payload against layout tables, giving the first
 * error found and, where known, the field it concerns. ValidateRequest() and ValidateResponse()
 * look the method up by the message's name and start the walk at its parameter or response record.
 * Records, arrays and lists are reached by relative offsets, and ValidateRecordAt() and
 * ValidatePointee() call each other to follow them. One ValidationContext is shared by the whole
 * walk: it only moves forward through bytes and handle indexes, so the order in which fields are
 * visited is part of the check.
 */
#include "engine/ipc/message_validator.h"

#include <cstring>
#include <limits>

#include "engine/ipc/message_builder.h"

namespace ipc {
namespace {

// Position 0 ties the error to no field; an enclosing record then puts its own field's position in
// its place.
ValidationResult Fail(ValidationError error, uint32_t field_position = 0) {
  return {error, field_position};
}

// What the walk has claimed so far: objects must follow each other, handles must increase.
class ValidationContext {
 public:
  // Claims start at the payload, so no offset can lead back into the message header.
  explicit ValidationContext(const Message& message)
      : message_(message), claimed_end_(message.payload_offset()) {}

  // Does no bounds check: callers first establish that the bytes lie inside the message. Copying
  // avoids depending on the buffer's alignment for the type.
  uint32_t U32(size_t offset) const {
    uint32_t value;
    std::memcpy(&value, message_.bytes() + offset, sizeof(value));
    return value;
  }
  uint64_t U64(size_t offset) const {
    uint64_t value;
    std::memcpy(&value, message_.bytes() + offset, sizeof(value));
    return value;
  }
  size_t size() const { return message_.num_bytes(); }

  // Checks the object that the offset field at `field` points to and claims its header. The
  // header's 8 bytes must lie inside the message.
  ValidationError Follow(size_t field, bool nullable, size_t* target, bool* is_null) {
    uint64_t relative = U64(field);
    *is_null = relative == 0;
    if (*is_null)
      return nullable ? ValidationError::kNone : ValidationError::kUnexpectedNull;
    // The order guards the arithmetic: the first test keeps size() - 8 from wrapping, the second
    // keeps field + relative from overflowing. In a 64-byte message, a field at 16 may hold at
    // most 40, which leaves exactly 8 bytes at 56.
    if (size() < 8 || relative > size() || field + relative > size() - 8)
      return ValidationError::kIllegalPointer;
    size_t at = field + relative;
    if (at % kAlignment != 0)
      return ValidationError::kMisalignedObject;
    // Every target must start at or after the end of the last claimed object. Two fields therefore
    // can't share an object, and offsets can't form a cycle.
    if (at < claimed_end_)
      return ValidationError::kIllegalMemoryRange;
    *target = at;
    return ValidationError::kNone;
  }

  // Claims `num_bytes` at `at` (padded to 8).
  ValidationError Claim(size_t at, size_t num_bytes) {
    // Callers have already checked that `at` is inside the message, so the subtraction can't wrap.
    if (num_bytes > size() - at)
      return ValidationError::kIllegalMemoryRange;
    // Padding may take this past the end of a message whose last object is unpadded; a later
    // Follow() then has no acceptable target left.
    claimed_end_ = at + AlignUp(num_bytes);
    return ValidationError::kNone;
  }

  ValidationError ClaimHandle(uint32_t index, bool nullable) {
    if (index == kInvalidHandleIndex)
      return nullable ? ValidationError::kNone : ValidationError::kUnexpectedNull;
    // Indexes may skip but never repeat or go back, so no handle is given to two fields. With
    // three handles, 0 then 2 passes, and a following 1 is refused because next_handle_ is 3.
    if (index < next_handle_ || index >= message_.handles().size())
      return ValidationError::kIllegalHandle;
    next_handle_ = index + 1;
    return ValidationError::kNone;
  }

 private:
  const Message& message_;
  size_t claimed_end_;
  uint32_t next_handle_ = 0;
};

ValidationResult ValidateRecordAt(const RecordLayout& layout,
                                  ValidationContext& context,
                                  size_t at,
                                  int depth);

// The array at `at`, whose elements have `element_size` bytes; gives its element count.
ValidationError ValidateArrayAt(ValidationContext& context,
                                size_t at,
                                size_t element_size,
                                size_t* count) {
  uint32_t num_bytes = context.U32(at);
  uint32_t elements = context.U32(at + 4);
  // The header test comes first so that the subtraction can't wrap. Dividing avoids overflow from
  // a huge count: 20 bytes after the header with 8-byte elements give 2, so a count of 3 fails.
  // Spare bytes are accepted.
  if (num_bytes < kArrayHeaderSize || (num_bytes - kArrayHeaderSize) / element_size < elements)
    return ValidationError::kUnexpectedArrayHeader;
  *count = elements;
  return context.Claim(at, num_bytes);
}

// A value that an offset field (or a list element) at `field` points to.
ValidationError ValidatePointee(ValidationContext& context,
                                size_t field,
                                FieldKind kind,
                                const RecordLayout* record,
                                FieldKind element,
                                bool nullable,
                                int depth,
                                ValidationResult* nested) {
  size_t at = 0;
  bool is_null = false;
  // A permitted null ends here with kNone, as there is nothing to claim.
  if (ValidationError error = context.Follow(field, nullable, &at, &is_null);
      error != ValidationError::kNone || is_null)
    return error;
  // Tested before descending, which bounds the recursion and so the stack that a deeply nested
  // message can use.
  if (depth > kMaxNestingDepth)
    return ValidationError::kNestingTooDeep;
  size_t count = 0;
  switch (kind) {
    case FieldKind::kText:
    case FieldKind::kBytes:
      return ValidateArrayAt(context, at, 1, &count);
    case FieldKind::kText16: {
      // A record of one field that points to the 16-bit units; errors in it are the field's.
      uint32_t num_bytes = context.U32(at);
      // At least 16 bytes are needed because the offset at `at` + 8 is read below. Claiming the
      // record first forces its units to lie after it.
      if (num_bytes < 16 || num_bytes % kAlignment != 0)
        return ValidationError::kUnexpectedRecordHeader;
      if (ValidationError error = context.Claim(at, num_bytes); error != ValidationError::kNone)
        return error;
      if (depth + 1 > kMaxNestingDepth)
        return ValidationError::kNestingTooDeep;
      size_t units = 0;
      bool units_null = false;
      if (ValidationError error = context.Follow(at + 8, false, &units, &units_null);
          error != ValidationError::kNone)
        return error;
      return ValidateArrayAt(context, units, sizeof(char16_t), &count);
    }
    case FieldKind::kRecord: {
      *nested = ValidateRecordAt(*record, context, at, depth);
      return nested->error;
    }
    case FieldKind::kList: {
      // The array is claimed before its elements are followed, so the element offsets read below
      // are inside the message and each element must lie beyond the whole array.
      if (ValidationError error = ValidateArrayAt(context, at, sizeof(uint64_t), &count);
          error != ValidationError::kNone)
        return error;
      for (size_t i = 0; i < count; ++i) {
        size_t element_field = at + kArrayHeaderSize + i * sizeof(uint64_t);
        ValidationResult element_nested;
        // The list's element kind becomes the pointee kind, with the same record layout passed
        // along. Null elements are refused, whatever the field allowed for the list itself.
        ValidationError error =
            ValidatePointee(context, element_field, element, record, FieldKind::kNumber, false,
                            depth + 1, &element_nested);
        // Hands up the position found inside a record element. For other elements it stays 0, and
        // the list's own field is named.
        if (error != ValidationError::kNone) {
          *nested = element_nested;
          return error;
        }
      }
      return ValidationError::kNone;
    }
    default:
      return ValidationError::kNone;
  }
}

ValidationResult ValidateRecordAt(const RecordLayout& layout,
                                  ValidationContext& context,
                                  size_t at,
                                  int depth) {
  if (depth > kMaxNestingDepth)
    return Fail(ValidationError::kNestingTooDeep);
  if (at % kAlignment != 0)
    return Fail(ValidationError::kMisalignedObject);
  // Needed for the outermost record, which is reached without Follow(); it makes the two header
  // reads below valid.
  if (at > context.size() || context.size() - at < kRecordHeaderSize)
    return Fail(ValidationError::kIllegalMemoryRange);
  uint32_t num_bytes = context.U32(at);
  uint32_t version = context.U32(at + 4);
  // Version 0 is exactly the layout's size; a newer sender may add fields after it.
  bool size_fits = version == 0 ? num_bytes == layout.size : num_bytes >= layout.size;
  if (!size_fits || num_bytes % kAlignment != 0)
    return Fail(ValidationError::kUnexpectedRecordHeader);
  if (ValidationError error = context.Claim(at, num_bytes); error != ValidationError::kNone)
    return Fail(error);

  // Claims follow table order, so the layout must list its fields in the order in which senders
  // lay out their objects and handles. Reading at field.offset relies on the size check above and
  // on offsets within layout.size.
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldLayout& field = layout.fields[i];
    // Counted from 1, since 0 means no field.
    uint32_t position = static_cast<uint32_t>(i + 1);
    size_t field_at = at + field.offset;
    ValidationError error = ValidationError::kNone;
    ValidationResult nested;
    switch (field.kind) {
      case FieldKind::kBool:
      case FieldKind::kNumber:
        break;
      case FieldKind::kHandle:
      case FieldKind::kInterfaceEndpoint:
        error = context.ClaimHandle(context.U32(field_at), field.nullable);
        break;
      case FieldKind::kAssociatedEndpoint: {
        // An id is a plain number in the record, not an index into the handles, so nothing is
        // claimed for it.
        uint32_t id = context.U32(field_at);
        if (id == 0)
          error = field.nullable ? ValidationError::kNone : ValidationError::kUnexpectedNull;
        else if (id == kControlInterfaceId)
          error = ValidationError::kIllegalInterfaceId;
        break;
      }
      default:
        error = ValidatePointee(context, field_at, field.kind, field.record, field.element,
                                field.nullable, depth + 1, &nested);
        break;
    }
    if (error == ValidationError::kNone)
      continue;
    // An error found inside a nested record names that record's field.
    if (nested.error == error && nested.field_position != 0)
      return nested;
    return Fail(error, position);
  }
  return {};
}

}  // namespace

// The ordinal is the method's index in the table, not its id. It is left untouched when nothing
// matches.
const MethodInfo* InterfaceInfo::FindMethod(uint32_t id, uint32_t* ordinal) const {
  for (size_t i = 0; i < methods.size(); ++i) {
    if (methods[i].id == id) {
      if (ordinal)
        *ordinal = static_cast<uint32_t>(i);
      return &methods[i];
    }
  }
  return nullptr;
}

ValidationResult ValidateMessageHeader(const Message& message) {
  // Comes before the other header fields are read, as a shorter message may not contain them.
  if (message.num_bytes() < kMessageHeaderSizeV0)
    return Fail(ValidationError::kInvalidMessageHeader);
  uint32_t header_bytes = message.header_num_bytes();
  uint32_t version = message.header_version();
  bool size_fits =
      version == 0 ? header_bytes == kMessageHeaderSizeV0 : header_bytes >= kMessageHeaderSizeV1;
  if (!size_fits || header_bytes % kAlignment != 0 || header_bytes > message.num_bytes())
    return Fail(ValidationError::kInvalidMessageHeader);
  uint32_t flags = message.flags();
  // An unknown flag is refused rather than ignored, so a new flag has to be added to
  // kKnownMessageFlags before messages may carry it.
  if (flags & ~kKnownMessageFlags)
    return Fail(ValidationError::kInvalidMessageHeader);
  bool expects = flags & kMessageExpectsResponse;
  bool answers = flags & kMessageIsResponse;
  if (expects && answers)
    return Fail(ValidationError::kInvalidMessageHeader);
  // Sync only qualifies a call that waits for an answer, or that answer; alone it is refused.
  if ((flags & kMessageIsSync) && !expects && !answers)
    return Fail(ValidationError::kInvalidMessageHeader);
  // Both ends of an answered call need the version 1 header.
  if ((expects || answers) && version < 1)
    return Fail(ValidationError::kInvalidMessageHeader);
  return {};
}

ValidationResult ValidateRecord(const RecordLayout& layout, const Message& message, size_t offset) {
  ValidationContext context(message);
  return ValidateRecordAt(layout, context, offset, 1);
}

ValidationResult ValidateRequest(const InterfaceInfo& info, const Message& message) {
  // The header goes first because the name, the flags and the payload offset used below all depend
  // on it.
  if (ValidationResult header = ValidateMessageHeader(message); !header.ok())
    return header;
  if (message.is_response())
    return Fail(ValidationError::kInvalidMessageHeader);
  const MethodInfo* method = info.FindMethod(message.name());
  if (!method)
    return Fail(ValidationError::kUnknownMethod);
  bool answers = method->response != nullptr;
  // The answer flag must match the method exactly in both directions, while sync is only a
  // permission: a sync method may also be called without the flag.
  if (message.expects_response() != answers || (message.is_sync() && !method->sync))
    return Fail(ValidationError::kInvalidMessageHeader);
  return ValidateRecord(*method->params, message, message.payload_offset());
}

ValidationResult ValidateResponse(const InterfaceInfo& info, const Message& message) {
  if (ValidationResult header = ValidateMessageHeader(message); !header.ok())
    return header;
  if (!message.is_response())
    return Fail(ValidationError::kInvalidMessageHeader);
  const MethodInfo* method = info.FindMethod(message.name());
  // A method without a response layout can't be answered, so a response naming it counts as
  // unknown.
  if (!method || !method->response)
    return Fail(ValidationError::kUnknownMethod);
  if (message.is_sync() && !method->sync)
    return Fail(ValidationError::kInvalidMessageHeader);
  return ValidateRecord(*method->response, message, message.payload_offset());
}

}  // namespace ipc
