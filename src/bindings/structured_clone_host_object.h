// Native objects inside structured-clone messages.
//
// The engine's serializer hands every object that has internal fields (the wrapper of a native
// object) to the runtime instead of writing it. Such an object is cloned only when a codec is
// registered for its class: the message then holds the codec's kind byte followed by whatever
// the codec writes, and the reading side hands the bytes after the kind byte to the codec
// registered under that kind, which makes a new native object and its wrapper. Any other native
// object makes serialisation fail with the engine's data-clone error (and the caller's fixed
// cloning error, see structured_clone.h).
//
// The image class registers its codec under kImageHostObjectKind, with the image layout of
// structured_clone_image.h:
//
//   class ImageCloneCodec final : public WrappedNativeObjectCloneCodec {
//    public:
//     ImageCloneCodec() : WrappedNativeObjectCloneCodec(&NativeImage::kWrapperInfo) {}
//     bool Write(...) const override;               // WriteClonedImage(...)
//     v8::MaybeLocal<v8::Object> Read(...) const override;
//   };
//   RegisterStructuredCloneHostObjectCodec(kImageHostObjectKind, new ImageCloneCodec);
//
// Ownership and threading: registration is process-wide. Codecs are registered during start-up
// and stay alive, owned by whoever registered them, until unregistered (tests) or the process
// ends. Registration and lookup may happen on any thread; the codec's methods run on the thread
// of the isolate that serialises or deserialises, possibly several at once, so codecs keep no
// mutable state.
#ifndef SRC_BINDINGS_STRUCTURED_CLONE_HOST_OBJECT_H_
#define SRC_BINDINGS_STRUCTURED_CLONE_HOST_OBJECT_H_

#include <v8.h>

#include <cstdint>

#include "engine/v8/wrapper_info.h"

namespace brindlex {

class WrappedNativeObject;

// The kind byte of native images ('i').
inline constexpr uint8_t kImageHostObjectKind = 0x69;

class StructuredCloneHostObjectCodec {
 public:
  virtual ~StructuredCloneHostObjectCodec() = default;

  // True when `object` belongs to this codec's class: typically a live wrapper made from the
  // class's template. Must not run script.
  virtual bool CanWrite(v8::Isolate* isolate, v8::Local<v8::Object> object) const = 0;

  // Writes `object` (the kind byte is already written) with the serializer's raw writers
  // (WriteUint32, WriteDouble, WriteRawBytes). False when the object cannot be written after
  // all, for example because its native side is gone.
  virtual bool Write(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     v8::ValueSerializer* serializer) const = 0;

  // Reads what Write() wrote and answers a new object in the current context. The bytes come
  // from another process and may be anything: malformed or truncated input answers an empty
  // handle, never a crash.
  virtual v8::MaybeLocal<v8::Object> Read(v8::Isolate* isolate,
                                          v8::ValueDeserializer* deserializer) const = 0;
};

// A codec for the wrapped native objects of one class (wrapped_native_object.h): CanWrite() is
// the wrapper type check with the class's type record, so only live wrappers made from the
// class's template (or one that inherits it) are written.
class WrappedNativeObjectCloneCodec : public StructuredCloneHostObjectCodec {
 public:
  explicit WrappedNativeObjectCloneCodec(const v8_helpers::WrapperInfo* type) : type_(type) {}

  bool CanWrite(v8::Isolate* isolate, v8::Local<v8::Object> object) const final;

 protected:
  // The native object behind `object`, which CanWrite() accepted; null if it is gone since.
  WrappedNativeObject* NativeObjectOf(v8::Isolate* isolate, v8::Local<v8::Object> object) const;

 private:
  const v8_helpers::WrapperInfo* const type_;
};

// Makes `codec` the codec of `kind`. A kind registered twice is a fatal check.
void RegisterStructuredCloneHostObjectCodec(uint8_t kind,
                                            const StructuredCloneHostObjectCodec* codec);
// Forgets the codec of `kind` (nothing when there is none). The caller makes sure that no
// serialisation is using it at the time.
void UnregisterStructuredCloneHostObjectCodec(uint8_t kind);

// The codec for `object` and its kind, or null when no registered codec takes it.
const StructuredCloneHostObjectCodec* FindStructuredCloneHostObjectCodecFor(
    v8::Isolate* isolate,
    v8::Local<v8::Object> object,
    uint8_t* kind);
// The codec registered under `kind`, or null.
const StructuredCloneHostObjectCodec* FindStructuredCloneHostObjectCodec(uint8_t kind);

}  // namespace brindlex

#endif  // SRC_BINDINGS_STRUCTURED_CLONE_HOST_OBJECT_H_
