/*
 * Pairs kind bytes with codecs in one process-wide list behind a lock and searches it from two
 * sides: serialisation offers an object to the codecs until one takes it, deserialisation looks up
 * the kind byte it has read. The list holds bare pointers, and both searches hand such a pointer
 * out after the lock is released, so the lock guards the list and not the codecs' lifetime.
 */
#include "src/bindings/structured_clone_host_object.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/renderer/serialized_script_value.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {
namespace {

using CodecEntry = std::pair<uint8_t, const StructuredCloneHostObjectCodec*>;

struct CodecRegistry {
  base::Lock lock;
  // In registration order; a handful of entries at most.
  std::vector<CodecEntry> codecs;
};

CodecRegistry& GetCodecRegistry() {
  // Allocated once and not deleted, so a lookup on another thread late in process exit still finds
  // a live lock and list.
  static CodecRegistry* registry = new CodecRegistry;
  return *registry;
}

std::vector<CodecEntry> CopyCodecs() {
  CodecRegistry& registry = GetCodecRegistry();
  base::AutoLock hold(registry.lock);
  return registry.codecs;
}

}  // namespace

bool WrappedNativeObjectCloneCodec::CanWrite(v8::Isolate* isolate,
                                             v8::Local<v8::Object> object) const {
  // A wrapper whose native object is gone yields null here too, so it is turned down before its
  // kind byte is written.
  return NativeObjectOf(isolate, object) != nullptr;
}

WrappedNativeObject* WrappedNativeObjectCloneCodec::NativeObjectOf(
    v8::Isolate* isolate,
    v8::Local<v8::Object> object) const {
  return WrappedNativeObject::FromWrapper(isolate, object, type_);
}

void RegisterStructuredCloneHostObjectCodec(uint8_t kind,
                                            const StructuredCloneHostObjectCodec* codec) {
  CHECK(codec);
  // The reader compares the kind byte with the port tag before it looks for a codec, so a codec
  // under that tag could write objects but would not be asked to read them.
  CHECK_NE(kind, renderer::kTransferredPortTag) << "the transferred ports' kind is the engine's ";
  CodecRegistry& registry = GetCodecRegistry();
  base::AutoLock hold(registry.lock);
  // The search and the insertion share one hold of the lock; otherwise two threads could both find
  // the kind free.
  const bool taken = std::any_of(registry.codecs.begin(), registry.codecs.end(),
                                 [kind](const CodecEntry& entry) { return entry.first == kind; });
  CHECK(!taken) << "a second host-object codec for kind " << static_cast<int>(kind) << " ";
  registry.codecs.emplace_back(kind, codec);
}

void UnregisterStructuredCloneHostObjectCodec(uint8_t kind) {
  CodecRegistry& registry = GetCodecRegistry();
  base::AutoLock hold(registry.lock);
  std::erase_if(registry.codecs, [kind](const CodecEntry& entry) { return entry.first == kind; });
}

const StructuredCloneHostObjectCodec* FindStructuredCloneHostObjectCodecFor(
    v8::Isolate* isolate,
    v8::Local<v8::Object> object,
    uint8_t* kind) {
  // The class checks run outside the lock: they ask the engine about the object.
  for (const auto& [codec_kind, codec] : CopyCodecs()) {
    // The first codec in registration order that accepts the object wins, and `kind` is left as it
    // was when none does.
    if (codec->CanWrite(isolate, object)) {
      *kind = codec_kind;
      return codec;
    }
  }
  return nullptr;
}

const StructuredCloneHostObjectCodec* FindStructuredCloneHostObjectCodec(uint8_t kind) {
  CodecRegistry& registry = GetCodecRegistry();
  base::AutoLock hold(registry.lock);
  for (const auto& [codec_kind, codec] : registry.codecs) {
    if (codec_kind == kind)
      return codec;
  }
  return nullptr;
}

}  // namespace brindlex
