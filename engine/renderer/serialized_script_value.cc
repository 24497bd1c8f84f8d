#include "engine/renderer/serialized_script_value.h"

#include <cstdlib>
#include <utility>

namespace renderer {
namespace {

// Grows the buffer with realloc() and never zero-fills it, so that the message adopts it as it
// is.
class BufferDelegate final : public v8::ValueSerializer::Delegate {
 public:
  explicit BufferDelegate(v8::Isolate* isolate) : isolate_(isolate) {}

  // v8::ValueSerializer::Delegate:
  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    isolate_->ThrowException(v8::Exception::Error(message));
  }
  void* ReallocateBufferMemory(void* old_buffer, size_t size, size_t* actual_size) override {
    void* grown = std::realloc(old_buffer, size);
    if (grown)
      *actual_size = size;
    return grown;
  }
  void FreeBufferMemory(void* buffer) override { std::free(buffer); }

 private:
  v8::Isolate* const isolate_;
};

struct MallocBuffer {
  struct Free {
    void operator()(uint8_t* data) const { std::free(data); }
  };
  std::unique_ptr<uint8_t, Free> data;
  size_t size = 0;
};

}  // namespace

void WriteCloneEnvelope(v8::ValueSerializer* serializer) {
  serializer->WriteRawBytes(&kCloneEnvelopeTag, sizeof(kCloneEnvelopeTag));
  serializer->WriteUint32(kCloneEnvelopeVersion);
}

bool ReadCloneEnvelope(v8::ValueDeserializer* deserializer) {
  const void* tag = nullptr;
  uint32_t version = 0;
  if (!deserializer->ReadRawBytes(1, &tag) ||
      *static_cast<const uint8_t*>(tag) != kCloneEnvelopeTag ||
      !deserializer->ReadUint32(&version)) {
    return false;
  }
  if (version < kFirstCloneEnvelopeVersionWithTrailer)
    return true;
  const void* trailer_tag = nullptr;
  const void* trailer = nullptr;
  return deserializer->ReadRawBytes(1, &trailer_tag) &&
         *static_cast<const uint8_t*>(trailer_tag) == kCloneTrailerReferenceTag &&
         deserializer->ReadRawBytes(kCloneTrailerReferenceSize, &trailer);
}

bool SerializeValueForMessage(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              ipc::MessageSegment* out) {
  BufferDelegate delegate(isolate);
  v8::ValueSerializer serializer(isolate, &delegate);
  WriteCloneEnvelope(&serializer);
  serializer.WriteHeader();
  if (!serializer.WriteValue(isolate->GetCurrentContext(), value).FromMaybe(false))
    return false;
  auto [data, size] = serializer.Release();
  MallocBuffer buffer{std::unique_ptr<uint8_t, MallocBuffer::Free>(data), size};
  *out = ipc::MessageSegment::Adopt(std::move(buffer), [](const MallocBuffer& kept) {
    return std::span<const uint8_t>(kept.data.get(), kept.size);
  });
  return true;
}

v8::Local<v8::Value> DeserializeValueFromMessage(v8::Isolate* isolate,
                                                 std::span<const uint8_t> bytes) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size());
  // Bytes from another process may be corrupt: that reads as null, not as an exception.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  if (!ReadCloneEnvelope(&deserializer) || !deserializer.ReadHeader(context).FromMaybe(false) ||
      !deserializer.ReadValue(context).ToLocal(&value)) {
    return handle_scope.Escape(v8::Null(isolate));
  }
  return handle_scope.Escape(value);
}

}  // namespace renderer
