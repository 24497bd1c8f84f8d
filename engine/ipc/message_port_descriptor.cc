/*
 * Keeps a port's pipe together with its id and hand-over count, and moves them into and out of
 * messages. Entangling lends the pipe out while the id stays behind; the pipe must come back
 * before the descriptor can be lent again or written. Single records and list elements share one
 * pair of field functions, whose byte offsets match the validation table.
 */
#include "engine/ipc/message_port_descriptor.h"

#include <sys/random.h>

#include <utility>

#include "engine/base/logging.h"

namespace ipc {
namespace {

// These offsets must stay in step with WriteFields() and ReadFields(). Four 8-byte slots follow
// the first 8 bytes: 8 + 4 * 8 = 40, which is kRecordSize.
constexpr FieldLayout kDescriptorFields[] = {
    {.offset = 8, .kind = FieldKind::kHandle},
    {.offset = 16, .kind = FieldKind::kNumber},
    {.offset = 24, .kind = FieldKind::kNumber},
    {.offset = 32, .kind = FieldKind::kNumber},
};

}  // namespace

const RecordLayout kMessagePortDescriptorLayout{.size = MessagePortDescriptor::kRecordSize,
                                                .fields = kDescriptorFields};

PortId PortId::Create() {
  PortId id;
  // An all-zero id means "no port", so such a draw is thrown away and repeated.
  do {
    uint64_t words[2];
    // A short read fails here just as an error does, so an id is never built from partly filled
    // words.
    CHECK_EQ(getrandom(words, sizeof(words), 0), static_cast<ssize_t>(sizeof(words)))
        << "the system's random generator failed ";
    id.low = words[0];
    id.high = words[1];
  } while (id.is_null());
  return id;
}

MessagePortDescriptor::MessagePortDescriptor() = default;

MessagePortDescriptor::MessagePortDescriptor(MessagePipeHandle pipe,
                                             PortId id,
                                             uint64_t sequence_number)
    : pipe_(std::move(pipe)), id_(id), sequence_number_(sequence_number) {}

// The source is emptied field by field because a plain copy of the id would leave two descriptors
// naming the same port.
MessagePortDescriptor::MessagePortDescriptor(MessagePortDescriptor&& other) noexcept
    : pipe_(std::move(other.pipe_)),
      id_(std::exchange(other.id_, PortId())),
      sequence_number_(std::exchange(other.sequence_number_, 0)),
      entangled_(std::exchange(other.entangled_, false)) {}

MessagePortDescriptor& MessagePortDescriptor::operator=(MessagePortDescriptor&& other) noexcept {
  if (this != &other) {
    pipe_ = std::move(other.pipe_);
    id_ = std::exchange(other.id_, PortId());
    sequence_number_ = std::exchange(other.sequence_number_, 0);
    entangled_ = std::exchange(other.entangled_, false);
  }
  return *this;
}

MessagePortDescriptor::~MessagePortDescriptor() = default;

MessagePipeHandle MessagePortDescriptor::TakeHandleToEntangle() {
  CHECK(IsValid() && !entangled_) << "a port is entangled once at a time ";
  // The id is kept, so IsValid() stays true while the pipe is away; this flag is what records the
  // loan.
  entangled_ = true;
  return std::move(pipe_);
}

void MessagePortDescriptor::GiveDisentangledHandle(MessagePipeHandle pipe) {
  // Reset() clears the flag too, so a pipe lent before a Reset() can no longer be returned here.
  CHECK(entangled_) << "returning a pipe to a port that did not lend it ";
  entangled_ = false;
  pipe_ = std::move(pipe);
  ++sequence_number_;
}

void MessagePortDescriptor::Reset() {
  pipe_.reset();
  id_ = PortId();
  sequence_number_ = 0;
  entangled_ = false;
}

void MessagePortDescriptor::WriteTo(RecordWriter& record, uint32_t field) {
  RecordWriter descriptor = record.SetRecord(field, kRecordSize);
  WriteFields(descriptor);
}

bool MessagePortDescriptor::ReadFrom(const RecordReader& record,
                                     uint32_t field,
                                     MessagePortDescriptor* out) {
  RecordReader descriptor;
  return record.ReadRecord(field, &descriptor) && ReadFields(descriptor, out);
}

void MessagePortDescriptor::WriteToListElement(ListWriter& list, size_t index) {
  RecordWriter descriptor = list.SetRecord(index, kRecordSize);
  WriteFields(descriptor);
}

bool MessagePortDescriptor::ReadFromListElement(const ListReader& list,
                                                size_t index,
                                                MessagePortDescriptor* out) {
  RecordReader descriptor;
  return list.ReadRecord(index, &descriptor) && ReadFields(descriptor, out);
}

void MessagePortDescriptor::WriteFields(RecordWriter& descriptor) {
  // While entangled, pipe_ has been moved out and there would be no pipe to send.
  CHECK(!entangled_) << "an entangled port cannot be sent ";
  descriptor.SetHandle(8, pipe_.TakePlatformHandle());
  descriptor.SetUint64(16, id_.low);
  descriptor.SetUint64(24, id_.high);
  descriptor.SetUint64(32, sequence_number_);
  Reset();
}

bool MessagePortDescriptor::ReadFields(const RecordReader& descriptor, MessagePortDescriptor* out) {
  if (descriptor.num_bytes() < kRecordSize)
    return false;
  // The handle leaves the message before the id is checked, so a record refused for a null id does
  // not keep its pipe. `out` is written only on success.
  PlatformHandle pipe = descriptor.TakeHandle(8);
  PortId id{descriptor.GetUint64(16), descriptor.GetUint64(24)};
  if (!pipe.is_valid() || id.is_null())
    return false;
  *out = MessagePortDescriptor(MessagePipeHandle(std::move(pipe)), id, descriptor.GetUint64(32));
  return true;
}

MessagePortDescriptorPair::MessagePortDescriptorPair() {
  MessagePipe pipe;
  port0_ = MessagePortDescriptor(std::move(pipe.handle0), PortId::Create(), 0);
  port1_ = MessagePortDescriptor(std::move(pipe.handle1), PortId::Create(), 0);
}

}  // namespace ipc
