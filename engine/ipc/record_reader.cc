/*
 * Decodes records, lists, text and byte arrays in place from a received message, checking each
 * stored offset and size before using it. Reading starts at RecordReader::ForPayload, which fixes
 * a record's start and size. A field read then checks the field against that size, follows the
 * offset stored there and checks the header it leads to against the whole message. Failures come
 * back as false or an invalid handle. Readers hold just a pointer to the message, so a handle
 * taken through one is gone for the others.
 */
#include "engine/ipc/record_reader.h"

#include <utility>

#include "engine/ipc/endpoint_handle.h"
#include "engine/ipc/interface_router.h"
#include "engine/ipc/message_builder.h"

namespace ipc {
namespace {

// Copies through memcpy, so the offset needs no alignment; the caller must already know that four
// bytes lie there.
uint32_t U32At(const Message& message, size_t offset) {
  uint32_t value;
  std::memcpy(&value, message.bytes() + offset, sizeof(value));
  return value;
}

// Follows the offset stored at `field_offset`; false unless it leads to an 8-aligned place with
// at least 8 bytes inside the message.
bool Follow(const Message& message, size_t field_offset, size_t* target) {
  if (field_offset + sizeof(uint64_t) > message.num_bytes())
    return false;
  uint64_t relative;
  std::memcpy(&relative, message.bytes() + field_offset, sizeof(relative));
  // Zero marks a null field and fails like a bad offset. Bounding the value by the message size
  // before adding keeps the sum from wrapping. A field at 40 that holds 24 leads to 64, and the
  // message must then have at least 72 bytes, which lets callers read both words of a header there
  // without another check.
  if (relative == 0 || relative > message.num_bytes())
    return false;
  size_t at = field_offset + relative;
  if (at % kAlignment != 0 || at + 8 > message.num_bytes())
    return false;
  *target = at;
  return true;
}

// The element count of the array at `at` whose elements have `element_size` bytes, or false when
// its header does not fit the message.
bool ArrayAt(const Message& message, size_t at, size_t element_size, size_t* count) {
  uint32_t num_bytes = U32At(message, at);
  uint32_t elements = U32At(message, at + 4);
  // Dividing the available room by the element size cannot overflow, as multiplying the count
  // could. With 10 bytes after the header and 4-byte elements there is room for 2, so a count of 3
  // fails; spare bytes behind the elements are accepted.
  if (num_bytes < kArrayHeaderSize || at + num_bytes > message.num_bytes() ||
      (num_bytes - kArrayHeaderSize) / element_size < elements)
    return false;
  *count = elements;
  return true;
}

// Needs an `at` that Follow accepted, since the size word is read before anything is checked. The
// size it returns becomes the limit for field reads in the nested record.
bool RecordAt(Message* message, size_t at, RecordReader* record, uint32_t* size) {
  uint32_t num_bytes = U32At(*message, at);
  if (num_bytes < kRecordHeaderSize || at + num_bytes > message->num_bytes())
    return false;
  *size = num_bytes;
  return true;
}

bool ReadTextAt(const Message& message, size_t field_offset, std::string* text) {
  size_t at, count;
  if (!Follow(message, field_offset, &at) || !ArrayAt(message, at, 1, &count))
    return false;
  text->assign(reinterpret_cast<const char*>(message.bytes() + at + kArrayHeaderSize), count);
  return true;
}

// UTF-16 text takes two hops: the field leads to a small record, and the offset at byte 8 of that
// record leads to the array of code units. The record must therefore span 16 bytes, both by its
// own size and within the message. The array's count is in code units, hence the multiplication
// when copying.
bool ReadText16At(const Message& message, size_t field_offset, std::u16string* text) {
  size_t record, at, count;
  if (!Follow(message, field_offset, &record) || U32At(message, record) < 16 ||
      record + 16 > message.num_bytes() || !Follow(message, record + 8, &at) ||
      !ArrayAt(message, at, sizeof(char16_t), &count))
    return false;
  text->resize(count);
  if (count)
    std::memcpy(text->data(), message.bytes() + at + kArrayHeaderSize, count * sizeof(char16_t));
  return true;
}

bool ReadBytesViewAt(const Message& message, size_t field_offset, std::span<const uint8_t>* bytes) {
  size_t at, count;
  if (!Follow(message, field_offset, &at) || !ArrayAt(message, at, 1, &count))
    return false;
  *bytes = std::span<const uint8_t>(message.bytes() + at + kArrayHeaderSize, count);
  return true;
}

// Copies out of the view, so the result outlives the message, unlike that of ReadBytesViewAt.
bool ReadBytesAt(const Message& message, size_t field_offset, std::vector<uint8_t>* bytes) {
  std::span<const uint8_t> view;
  if (!ReadBytesViewAt(message, field_offset, &view))
    return false;
  bytes->assign(view.begin(), view.end());
  return true;
}

}  // namespace

RecordReader RecordReader::ForPayload(Message* message) {
  size_t at = message->payload_offset();
  // A payload offset inside the message header is refused too. The default reader returned on
  // failure has no message, so Inside rejects each field and plain values read as 0.
  if (at < kMessageHeaderSizeV0 || at % kAlignment != 0 || at + 8 > message->num_bytes())
    return RecordReader();
  uint32_t size = U32At(*message, at);
  if (size < kRecordHeaderSize || at + size > message->num_bytes())
    return RecordReader();
  return RecordReader(message, at, size);
}

// Flags can share a byte, with `bit` counted from the lowest: a byte of 6 gives true for bit 1 and
// false for bit 0. A byte outside the record reads as 0, hence false.
bool RecordReader::GetBool(uint32_t field, int bit) const {
  return (Get<uint8_t>(field) >> bit) & 1;
}

bool RecordReader::ReadText(uint32_t field, std::string* text) const {
  return Inside(field, 8) && ReadTextAt(*message_, offset_ + field, text);
}

bool RecordReader::ReadText16(uint32_t field, std::u16string* text) const {
  return Inside(field, 8) && ReadText16At(*message_, offset_ + field, text);
}

bool RecordReader::ReadBytes(uint32_t field, std::vector<uint8_t>* bytes) const {
  return Inside(field, 8) && ReadBytesAt(*message_, offset_ + field, bytes);
}

bool RecordReader::ReadBytesView(uint32_t field, std::span<const uint8_t>* bytes) const {
  return Inside(field, 8) && ReadBytesViewAt(*message_, offset_ + field, bytes);
}

// The new reader is bounded by the nested record's own size, not by that of the enclosing one. On
// failure `record` keeps its old value.
bool RecordReader::ReadRecord(uint32_t field, RecordReader* record) const {
  size_t at;
  uint32_t size;
  if (!Inside(field, 8) || !Follow(*message_, offset_ + field, &at) ||
      !RecordAt(message_, at, record, &size))
    return false;
  *record = RecordReader(message_, at, size);
  return true;
}

// Every element is an 8-byte offset slot, whatever it leads to, so only the slots are checked
// here; each target is checked when ListReader reads it.
bool RecordReader::ReadList(uint32_t field, ListReader* list) const {
  size_t at, count;
  if (!Inside(field, 8) || !Follow(*message_, offset_ + field, &at) ||
      !ArrayAt(*message_, at, sizeof(uint64_t), &count))
    return false;
  *list = ListReader(message_, at, count);
  return true;
}

PlatformHandle RecordReader::TakeHandle(uint32_t field) const {
  if (!Inside(field, 4))
    return PlatformHandle();
  // The field holds an index into the message's handle list. Moving the handle out leaves its slot
  // in place, so the indexes in other fields still fit.
  uint32_t index = GetUint32(field);
  if (index >= message_->handles().size())
    return PlatformHandle();
  return std::move(message_->handles()[index]);
}

bool RecordReader::TakeInterfaceEndpoint(uint32_t field,
                                         MessagePipeHandle* pipe,
                                         uint32_t* version) const {
  // The field is eight bytes, the handle index followed by the version. A handle taken here is not
  // put back if the width check then fails.
  PlatformHandle handle = TakeHandle(field);
  if (!handle.is_valid() || !Inside(field, 8))
    return false;
  *pipe = MessagePipeHandle(std::move(handle));
  *version = GetUint32(field + 4);
  return true;
}

bool RecordReader::TakeAssociatedEndpoint(uint32_t field,
                                          EndpointHandle* handle,
                                          uint32_t* version) const {
  if (!Inside(field, 8))
    return false;
  // Pending associations are matched by position in the whole message, so the record's own offset
  // has to be added.
  size_t at = offset_ + field;
  *version = GetUint32(field + 4);
  // Between two in-process ends the end itself travels with the message.
  for (auto& pending : message_->pending_associations()) {
    if (pending.field_offset == at && pending.handle && pending.handle->is_valid()) {
      *handle = std::move(*pending.handle);
      return true;
    }
  }
  std::shared_ptr<InterfaceRouter> router = message_->receiving_router();
  // Without a usable pending end, the field's first word is an id to claim from the receiving
  // router; 0 names no endpoint.
  uint32_t id = GetUint32(field);
  if (!router || id == 0)
    return false;
  *handle = router->ClaimIncomingEndpoint(id);
  return handle->is_valid();
}

// Offsets in a list count from the element's own slot. In a list at 64, element 2 has its slot at
// 64 + 8 + 2 * 8 = 88, and a stored 40 leads to 128.
bool ListReader::ReadText(size_t index, std::string* text) const {
  return index < count_ && ReadTextAt(*message_, ElementAt(index), text);
}

bool ListReader::ReadText16(size_t index, std::u16string* text) const {
  return index < count_ && ReadText16At(*message_, ElementAt(index), text);
}

bool ListReader::ReadBytes(size_t index, std::vector<uint8_t>* bytes) const {
  return index < count_ && ReadBytesAt(*message_, ElementAt(index), bytes);
}

bool ListReader::ReadRecord(size_t index, RecordReader* record) const {
  size_t at;
  uint32_t size;
  if (index >= count_ || !Follow(*message_, ElementAt(index), &at) ||
      !RecordAt(message_, at, record, &size))
    return false;
  *record = RecordReader(message_, at, size);
  return true;
}

}  // namespace ipc
