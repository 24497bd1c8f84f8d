/*
 * Turns script values into message bytes and back with V8's serialiser, adding an envelope in
 * front and its own handling of ports and of the engine's serializable objects. On the way out the
 * delegate sees each host object: a port in the transfer list becomes its index, another page port
 * is refused, and the rest go to WriteSerializableObject() or the default error. On the way in the
 * same layout is read in the same order, and queued objects are revived after the value is
 * complete. Each delegate must be given its serializer or deserializer before use.
 */
#include "engine/renderer/serialized_script_value.h"

#include <cstdlib>
#include <utility>

#include "engine/renderer/page_message_port.h"
#include "engine/renderer/serializable_objects.h"

namespace renderer {
namespace {

// Why a page's port inside a value is refused.
constexpr char kPortNotTransferred[] =
    "A MessagePort inside a message must be in its transfer list.";

// Grows the buffer with realloc() and never zero-fills it, so that the message adopts it as it
// is.
class BufferDelegate final : public v8::ValueSerializer::Delegate {
 public:
  // `transferred` is viewed, not copied, and has to outlive the serialisation; `refusal` may be
  // null.
  BufferDelegate(v8::Isolate* isolate,
                 std::span<const v8::Local<v8::Value>> transferred,
                 std::string* refusal)
      : isolate_(isolate), transferred_(transferred), refusal_(refusal) {}

  // The serializer's constructor takes the delegate, so the delegate can learn of the serializer
  // only afterwards.
  void set_serializer(v8::ValueSerializer* serializer) { serializer_ = serializer; }

  // v8::ValueSerializer::Delegate:
  void ThrowDataCloneError(v8::Local<v8::String> message) override { Refuse(message); }
  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate, v8::Local<v8::Object> object) override {
    // The transfer list is asked first, so a page port that reaches the next check is known not to
    // be in it.
    if (WriteTransferredPort(serializer_, object, transferred_))
      return v8::Just(true);
    if (content::IsPageMessagePort(isolate, object)) {
      Refuse(v8::String::NewFromUtf8Literal(isolate, kPortNotTransferred));
      return v8::Nothing<bool>();
    }
    // Just(false) alone goes on to the default, which throws. Nothing already has its exception
    // pending.
    const v8::Maybe<bool> written = content::WriteSerializableObject(isolate, serializer_, object);
    if (written.IsNothing() || written.FromJust())
      return written;
    return v8::ValueSerializer::Delegate::WriteHostObject(isolate, object);
  }
  void* ReallocateBufferMemory(void* old_buffer, size_t size, size_t* actual_size) override {
    // A failed realloc() leaves the old block and `actual_size` as they were, and the null result
    // tells the serializer.
    void* grown = std::realloc(old_buffer, size);
    if (grown)
      *actual_size = size;
    return grown;
  }
  void FreeBufferMemory(void* buffer) override { std::free(buffer); }

 private:
  // Copies the reason to `refusal_` when there is one, and throws in either case. Errors thrown
  // inside WriteSerializableObject() do not pass through here.
  void Refuse(v8::Local<v8::String> message) {
    if (refusal_) {
      v8::String::Utf8Value text(isolate_, message);
      refusal_->assign(*text ? *text : "");
    }
    isolate_->ThrowException(v8::Exception::Error(message));
  }

  v8::Isolate* const isolate_;
  const std::span<const v8::Local<v8::Value>> transferred_;
  std::string* const refusal_;
  v8::ValueSerializer* serializer_ = nullptr;
};

class PortsDelegate final : public v8::ValueDeserializer::Delegate {
 public:
  explicit PortsDelegate(std::span<const v8::Local<v8::Value>> ports) : ports_(ports) {}

  void set_deserializer(v8::ValueDeserializer* deserializer) { deserializer_ = deserializer; }

  // v8::ValueDeserializer::Delegate:
  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* isolate) override {
    const void* tag = nullptr;
    if (!deserializer_->ReadRawBytes(1, &tag))
      return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
    v8::Local<v8::Object> object;
    const uint8_t kind = *static_cast<const uint8_t*>(tag);
    // The tag byte is already consumed, so a known tag whose body cannot be read ends in the
    // default's exception and is not tried as another kind.
    if (kind == kTransferredPortTag && ReadTransferredPort(deserializer_, ports_).ToLocal(&object))
      return object;
    if (kind == content::kSerializableObjectTag &&
        content::ReadSerializableObject(isolate, deserializer_, &revivals_).ToLocal(&object)) {
      return object;
    }
    return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
  }

  content::SerializableRevivals& revivals() { return revivals_; }

 private:
  const std::span<const v8::Local<v8::Value>> ports_;
  v8::ValueDeserializer* deserializer_ = nullptr;
  content::SerializableRevivals revivals_;
};

// Owns what Release() hands over. That memory came from realloc(), hence free() in place of
// delete.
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
  // Older envelopes end after the version. Later ones go on with a tag and a reference of fixed
  // size, which is stepped over unread. WriteCloneEnvelope() writes no such trailer, so its
  // version has to stay below this one for the two to agree.
  if (version < kFirstCloneEnvelopeVersionWithTrailer)
    return true;
  const void* trailer_tag = nullptr;
  const void* trailer = nullptr;
  return deserializer->ReadRawBytes(1, &trailer_tag) &&
         *static_cast<const uint8_t*>(trailer_tag) == kCloneTrailerReferenceTag &&
         deserializer->ReadRawBytes(kCloneTrailerReferenceSize, &trailer);
}

bool WriteTransferredPort(v8::ValueSerializer* serializer,
                          v8::Local<v8::Object> object,
                          std::span<const v8::Local<v8::Value>> transferred) {
  for (size_t i = 0; i < transferred.size(); ++i) {
    // Compares identity, not content. The position is what goes into the message: the second entry
    // is written as 1.
    if (transferred[i] == object) {
      serializer->WriteRawBytes(&kTransferredPortTag, sizeof(kTransferredPortTag));
      serializer->WriteUint32(static_cast<uint32_t>(i));
      return true;
    }
  }
  return false;
}

v8::MaybeLocal<v8::Object> ReadTransferredPort(v8::ValueDeserializer* deserializer,
                                               std::span<const v8::Local<v8::Value>> ports) {
  uint32_t index = 0;
  // The index comes from the message and is checked before use: with two ports, 2 is refused.
  // `ports` has to be in the order of the sender's transfer list.
  if (!deserializer->ReadUint32(&index) || index >= ports.size() || !ports[index]->IsObject())
    return {};
  return ports[index].As<v8::Object>();
}

bool SerializeValueForMessage(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              ipc::MessageSegment* out,
                              std::span<const v8::Local<v8::Value>> transferred,
                              std::string* refusal) {
  BufferDelegate delegate(isolate, transferred, refusal);
  v8::ValueSerializer serializer(isolate, &delegate);
  delegate.set_serializer(&serializer);
  WriteCloneEnvelope(&serializer);
  serializer.WriteHeader();
  // The exception stays pending and `out` is untouched.
  if (!serializer.WriteValue(isolate->GetCurrentContext(), value).FromMaybe(false))
    return false;
  auto [data, size] = serializer.Release();
  MallocBuffer buffer{std::unique_ptr<uint8_t, MallocBuffer::Free>(data), size};
  *out = ipc::MessageSegment::Adopt(std::move(buffer), [](const MallocBuffer& kept) {
    return std::span<const uint8_t>(kept.data.get(), kept.size);
  });
  return true;
}

// A null that was sent and bytes that cannot be read look the same here; ReadValueFromMessage()
// tells them apart.
v8::Local<v8::Value> DeserializeValueFromMessage(v8::Isolate* isolate,
                                                 std::span<const uint8_t> bytes,
                                                 std::span<const v8::Local<v8::Value>> ports) {
  v8::Local<v8::Value> value;
  if (!ReadValueFromMessage(isolate, bytes, ports).ToLocal(&value))
    return v8::Null(isolate);
  return value;
}

v8::MaybeLocal<v8::Value> ReadValueFromMessage(v8::Isolate* isolate,
                                               std::span<const uint8_t> bytes,
                                               std::span<const v8::Local<v8::Value>> ports) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  PortsDelegate delegate(ports);
  v8::ValueDeserializer deserializer(isolate, bytes.data(), bytes.size(), &delegate);
  delegate.set_deserializer(&deserializer);
  // Bytes from another process may be corrupt: that reads as nothing, not as an exception.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  // The order is that of the bytes, with reviving last because it runs script. What a revive hook
  // throws is caught here too and makes the whole value unreadable.
  if (!ReadCloneEnvelope(&deserializer) || !deserializer.ReadHeader(context).FromMaybe(false) ||
      !deserializer.ReadValue(context).ToLocal(&value) ||
      !content::ReviveSerializableObjects(isolate, delegate.revivals())) {
    return {};
  }
  return handle_scope.Escape(value);
}

}  // namespace renderer
