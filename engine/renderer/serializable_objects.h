// Platform objects that a structured clone copies as what they are (Blob, File, CryptoKey):
// objects of the engine made by the interfaces' scripts, which every message serialiser hands to
// its delegate instead of copying their properties. Each kind registers how its object is
// described (a plain value the serialiser copies, and for keys the key's handle) and how a copy
// is made from that description in the context that reads the message.
//
// In a message such an object is:
//
//   kSerializableObjectTag
//   varint, bytes             the kind's name, UTF-8
//   varint, bytes             the description, a value in the serialiser's own format
//   varint, bytes             the key's material (empty for other kinds)
//
// Threading: the isolate's thread, with the context entered in which the object lives
// (writing) or the copy is made (reading).
#ifndef ENGINE_RENDERER_SERIALIZABLE_OBJECTS_H_
#define ENGINE_RENDERER_SERIALIZABLE_OBJECTS_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <vector>

namespace content {

inline constexpr uint8_t kSerializableObjectTag = 'S';

// Sets on `natives`: newSerializableObject(kind, prototype), an empty object of the engine with
// that prototype; and registerSerializable(kind, describe, revive): describe(object) answers
// [description, keyHandle], and revive(object, description, keyHandle) makes a bare object of
// the kind (Object.prototype its prototype) the copy.
void AddSerializableObjectNatives(v8::Local<v8::Context> context, v8::Local<v8::Object> natives);

// Writes `object` when it is one of them and answers Just(true); Just(false) when it is not;
// Nothing with an exception pending when describing it threw or its kind cannot be written.
v8::Maybe<bool> WriteSerializableObject(v8::Isolate* isolate,
                                        v8::ValueSerializer* serializer,
                                        v8::Local<v8::Object> object);
// The objects a read made, to be revived once the read is over: no script may run while the
// serialiser reads.
struct SerializableRevival {
  v8::Global<v8::Object> object;
  std::string kind;
  std::string description;
  std::string material;
};
using SerializableRevivals = std::vector<SerializableRevival>;

// Reads one (its tag already read) as a bare object of the current context, added to
// `revivals`; empty when it cannot be read.
v8::MaybeLocal<v8::Object> ReadSerializableObject(v8::Isolate* isolate,
                                                  v8::ValueDeserializer* deserializer,
                                                  SerializableRevivals* revivals);
// Makes each bare object what it was (its kind's revive(object, description, keyHandle)); false
// when one cannot be.
bool ReviveSerializableObjects(v8::Isolate* isolate, SerializableRevivals& revivals);

}  // namespace content

#endif  // ENGINE_RENDERER_SERIALIZABLE_OBJECTS_H_
