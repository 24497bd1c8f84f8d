// MessagePortDescriptor: one end of a message channel between script contexts, as it is held
// and transferred: the pipe, a 16-byte port id, and a sequence number that counts the times the
// port was handed on (so that a descriptor seen twice is recognisable in diagnostics).
//
//   ipc::MessagePortDescriptorPair pair;            // a new channel
//   ipc::MessagePortDescriptor port0 = pair.TakePort0();
//   ipc::MessagePipeHandle pipe = port0.TakeHandleToEntangle();   // bind a Connector to it
//   ... later: port0.GiveDisentangledHandle(connector.PassMessagePipe());
//
// Encoded in messages as a record of 40 bytes: 8 handle (the pipe); 16 u64 low half and 24 u64
// high half of the id; 32 u64 sequence number. kMessagePortDescriptorLayout validates it.
//
// Threading: thread-compatible; a descriptor moves whole.
#ifndef ENGINE_IPC_MESSAGE_PORT_DESCRIPTOR_H_
#define ENGINE_IPC_MESSAGE_PORT_DESCRIPTOR_H_

#include <cstdint>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"

namespace ipc {

struct PortId {
  uint64_t low = 0;
  uint64_t high = 0;

  // Random, from the system's generator.
  static PortId Create();
  bool is_null() const { return low == 0 && high == 0; }
  bool operator==(const PortId&) const = default;
};

class MessagePortDescriptor {
 public:
  static constexpr uint32_t kRecordSize = 40;

  MessagePortDescriptor();
  MessagePortDescriptor(MessagePipeHandle pipe, PortId id, uint64_t sequence_number);
  MessagePortDescriptor(MessagePortDescriptor&&) noexcept;
  MessagePortDescriptor& operator=(MessagePortDescriptor&&) noexcept;
  ~MessagePortDescriptor();

  // Has an id (it names a port); the pipe may be lent out to a connector meanwhile.
  bool IsValid() const { return !id_.is_null(); }
  bool IsEntangled() const { return entangled_; }
  const PortId& id() const { return id_; }
  uint64_t sequence_number() const { return sequence_number_; }

  // Lends the pipe to whoever binds it; the descriptor stays the port's identity.
  MessagePipeHandle TakeHandleToEntangle();
  // Returns the pipe after use; counts one more hand-over.
  void GiveDisentangledHandle(MessagePipeHandle pipe);
  // Closes the pipe and forgets the port.
  void Reset();

  // Writes the descriptor (pipe moved into the message) as the record `field` points to.
  void WriteTo(RecordWriter& record, uint32_t field);
  // Reads it back, taking the pipe out of the message. False when it cannot be read.
  static bool ReadFrom(const RecordReader& record, uint32_t field, MessagePortDescriptor* out);
  // The same for element `index` of a list of descriptors (the ports a message transfers).
  void WriteToListElement(ListWriter& list, size_t index);
  static bool ReadFromListElement(const ListReader& list, size_t index, MessagePortDescriptor* out);

 private:
  void WriteFields(RecordWriter& descriptor);
  static bool ReadFields(const RecordReader& descriptor, MessagePortDescriptor* out);

  MessagePipeHandle pipe_;
  PortId id_;
  uint64_t sequence_number_ = 0;
  bool entangled_ = false;
};

// The two ends of a new channel: one pipe, two fresh ids.
class MessagePortDescriptorPair {
 public:
  MessagePortDescriptorPair();
  MessagePortDescriptor TakePort0() { return std::move(port0_); }
  MessagePortDescriptor TakePort1() { return std::move(port1_); }

 private:
  MessagePortDescriptor port0_;
  MessagePortDescriptor port1_;
};

extern const RecordLayout kMessagePortDescriptorLayout;

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_PORT_DESCRIPTOR_H_
