// The engine's form of a script value that travels between script contexts: its value
// serialisation in a small envelope, so that a message reads the same wherever it is read (a
// page, the main process, a utility process):
//
//   0xFF                      envelope tag
//   varint 19                 envelope version (one byte, 0x13)
//   0xFF varint               the serialiser's header: its version tag and wire-format version
//   ...                       the value, in the serialiser's format
//
// Readers also accept envelopes of version 21 and later, which carry a 13-byte trailer
// reference after the version (0xFE and 12 bytes that are skipped).
//
// A port of the message's transfer list inside the value is written as a host object:
// kTransferredPortTag and the port's index in that list (the serialiser's uint32 varint); a
// reader given the ports that arrived with the message reads it as the port at that index.
// A blob, file or key inside the value is written as what it is (serializable_objects.h).
//
// Threading: on the isolate's thread, with the context entered in which the value lives
// (serialising) or the copy is to be made (reading).
#ifndef ENGINE_RENDERER_SERIALIZED_SCRIPT_VALUE_H_
#define ENGINE_RENDERER_SERIALIZED_SCRIPT_VALUE_H_

#include <v8.h>

#include <cstdint>
#include <span>
#include <string>

#include "engine/ipc/message_segment.h"

namespace renderer {

inline constexpr uint8_t kCloneEnvelopeTag = 0xFF;
inline constexpr uint32_t kCloneEnvelopeVersion = 19;
// From this envelope version on, a trailer reference follows the version.
inline constexpr uint32_t kFirstCloneEnvelopeVersionWithTrailer = 21;
inline constexpr uint8_t kCloneTrailerReferenceTag = 0xFE;
inline constexpr size_t kCloneTrailerReferenceSize = 12;
inline constexpr uint8_t kTransferredPortTag = 'P';

// The envelope, written before the serialiser's header, and read (and checked) back.
void WriteCloneEnvelope(v8::ValueSerializer* serializer);
bool ReadCloneEnvelope(v8::ValueDeserializer* deserializer);

// `value` in the envelope, as a buffer the message can adopt, with the ports `transferred` (the
// message's transfer list, in order) written as their places there; false with an error pending
// when the value cannot be cloned. `refusal`, when given, gets the serialiser's text when it
// refused a part of the value (a function, a port not in `transferred`), and stays empty when a
// getter of the value threw instead.
bool SerializeValueForMessage(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              ipc::MessageSegment* out,
                              std::span<const v8::Local<v8::Value>> transferred = {},
                              std::string* refusal = nullptr);
// The value `bytes` hold, in the current context, with `ports` (those that arrived with the
// message, in order) in the places of its transferred ports; null when they cannot be read
// (nothing is left pending).
v8::Local<v8::Value> DeserializeValueFromMessage(v8::Isolate* isolate,
                                                 std::span<const uint8_t> bytes,
                                                 std::span<const v8::Local<v8::Value>> ports = {});
// The same, but empty when they cannot be read, for readers that drop such a message.
v8::MaybeLocal<v8::Value> ReadValueFromMessage(v8::Isolate* isolate,
                                               std::span<const uint8_t> bytes,
                                               std::span<const v8::Local<v8::Value>> ports = {});

// For the delegates of other serialisers of such values: writes `object` as its place in
// `transferred` and answers true, or answers false (nothing written) when it is not there.
bool WriteTransferredPort(v8::ValueSerializer* serializer,
                          v8::Local<v8::Object> object,
                          std::span<const v8::Local<v8::Value>> transferred);
// Reads a transferred port's place (its tag already read) and answers the port there; empty
// when the place is not one of `ports`.
v8::MaybeLocal<v8::Object> ReadTransferredPort(v8::ValueDeserializer* deserializer,
                                               std::span<const v8::Local<v8::Value>> ports);

}  // namespace renderer

#endif  // ENGINE_RENDERER_SERIALIZED_SCRIPT_VALUE_H_
