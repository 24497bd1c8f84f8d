#include "src/bindings/structured_clone.h"

#include <cstdlib>
#include <vector>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/structured_clone_host_object.h"

namespace brindlex {
namespace {

// Lives on the stack for one serialisation, and outlives the serializer that uses it (the
// serializer frees an unreleased buffer through it when it goes).
class WriterDelegate final : public v8::ValueSerializer::Delegate {
 public:
  explicit WriterDelegate(v8::Isolate* isolate) : isolate_(isolate) {}
  WriterDelegate(const WriterDelegate&) = delete;
  WriterDelegate& operator=(const WriterDelegate&) = delete;

  void set_serializer(v8::ValueSerializer* serializer) { serializer_ = serializer; }

  // v8::ValueSerializer::Delegate:
  void ThrowDataCloneError(v8::Local<v8::String> message) override {
    isolate_->ThrowException(v8::Exception::Error(message));
  }

  v8::Maybe<bool> WriteHostObject(v8::Isolate* isolate, v8::Local<v8::Object> object) override {
    uint8_t kind = 0;
    if (const StructuredCloneHostObjectCodec* codec =
            FindStructuredCloneHostObjectCodecFor(isolate, object, &kind)) {
      serializer_->WriteRawBytes(&kind, sizeof(kind));
      if (codec->Write(isolate, object, serializer_))
        return v8::Just(true);
    }
    // The engine's own answer: its data-clone error for the object.
    return v8::ValueSerializer::Delegate::WriteHostObject(isolate, object);
  }

  // The buffer is grown with realloc() and never zero-filled, so that the message can adopt it
  // as it is (MessageByteBuffer frees with free()).
  void* ReallocateBufferMemory(void* old_buffer, size_t size, size_t* actual_size) override {
    void* grown = std::realloc(old_buffer, size);
    if (grown)
      *actual_size = size;
    return grown;
  }

  void FreeBufferMemory(void* buffer) override { std::free(buffer); }

 private:
  v8::Isolate* const isolate_;
  v8::ValueSerializer* serializer_ = nullptr;
};

class ReaderDelegate final : public v8::ValueDeserializer::Delegate {
 public:
  explicit ReaderDelegate(std::span<const v8::Local<v8::Value>> ports) : ports_(ports) {}
  ReaderDelegate(const ReaderDelegate&) = delete;
  ReaderDelegate& operator=(const ReaderDelegate&) = delete;

  void set_deserializer(v8::ValueDeserializer* deserializer) { deserializer_ = deserializer; }

  // v8::ValueDeserializer::Delegate:
  v8::MaybeLocal<v8::Object> ReadHostObject(v8::Isolate* isolate) override {
    const void* kind = nullptr;
    if (deserializer_->ReadRawBytes(1, &kind)) {
      if (*static_cast<const uint8_t*>(kind) == renderer::kTransferredPortTag) {
        v8::Local<v8::Object> port;
        if (renderer::ReadTransferredPort(deserializer_, ports_).ToLocal(&port))
          return port;
        return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
      }
      if (const StructuredCloneHostObjectCodec* codec =
              FindStructuredCloneHostObjectCodec(*static_cast<const uint8_t*>(kind))) {
        v8::Local<v8::Object> object;
        if (codec->Read(isolate, deserializer_).ToLocal(&object))
          return object;
      }
    }
    return v8::ValueDeserializer::Delegate::ReadHostObject(isolate);
  }

 private:
  const std::span<const v8::Local<v8::Value>> ports_;
  v8::ValueDeserializer* deserializer_ = nullptr;
};

void ThrowValueCannotBeCloned(v8::Isolate* isolate) {
  if (isolate->IsExecutionTerminating())
    return;
  isolate->ThrowException(
      v8::Exception::Error(v8_helpers::StringToV8(isolate, kValueCannotBeClonedError)));
}

}  // namespace

bool SerializeScriptValue(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          StructuredCloneMessage* message) {
  CHECK(message);
  WriterDelegate delegate(isolate);
  v8::ValueSerializer serializer(isolate, &delegate);
  delegate.set_serializer(&serializer);

  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Getters of the value may run script.
  ScopedMicrotaskCheckpoint checkpoint(isolate, context->GetMicrotaskQueue(),
                                       /*skip_main_checkpoint=*/true);
  renderer::WriteCloneEnvelope(&serializer);
  serializer.WriteHeader();
  bool written = false;
  {
    // The engine's error (or a getter's) gives way to the one fixed error below. A termination
    // is no exception: it outlives this scope on its own (ReThrow() would turn it into a null
    // that scripts can catch), and no error may be thrown in its place.
    v8::TryCatch try_catch(isolate);
    written = serializer.WriteValue(context, value).FromMaybe(false);
    if (try_catch.HasTerminated())
      return false;
  }
  if (!written) {
    ThrowValueCannotBeCloned(isolate);
    return false;
  }

  auto [data, size] = serializer.Release();
  message->owned_encoded_message = MessageByteBuffer(data, size);
  message->encoded_message = message->owned_encoded_message.bytes();
  message->sender_agent_cluster_id = GetProcessAgentClusterId();
  return true;
}

v8::Local<v8::Value> DeserializeScriptValue(v8::Isolate* isolate,
                                            const StructuredCloneMessage& message,
                                            std::span<const v8::Local<v8::Value>> ports) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();

  ReaderDelegate delegate(ports);
  v8::ValueDeserializer deserializer(isolate, message.encoded_message.data(),
                                     message.encoded_message.size(), &delegate);
  delegate.set_deserializer(&deserializer);

  // Corrupt input makes the engine throw its data-clone error; the caller asked for a value, and
  // null says that there was none.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> value;
  if (!renderer::ReadCloneEnvelope(&deserializer) ||
      !deserializer.ReadHeader(context).FromMaybe(false) ||
      !deserializer.ReadValue(context).ToLocal(&value)) {
    // A termination (script run by a wrapper's after-bind hook) goes on by itself.
    return handle_scope.Escape(v8::Null(isolate));
  }
  return handle_scope.Escape(value);
}

namespace {

// The engine's wire format, as far as MakeTextObjectMessage writes it: its version 13 (which
// every later reader accepts), a plain object, and one-byte strings.
constexpr uint8_t kEngineFormatVersionTag = 0xFF;
constexpr uint8_t kEngineFormatVersion = 13;
constexpr uint8_t kBeginObjectTag = 'o';
constexpr uint8_t kEndObjectTag = '{';
constexpr uint8_t kOneByteStringTag = '"';

void AppendVarint(std::vector<uint8_t>* bytes, uint64_t value) {
  do {
    uint8_t byte = value & 0x7f;
    value >>= 7;
    bytes->push_back(value ? (byte | 0x80) : byte);
  } while (value);
}

void AppendOneByteString(std::vector<uint8_t>* bytes, std::string_view text) {
  bytes->push_back(kOneByteStringTag);
  AppendVarint(bytes, text.size());
  bytes->insert(bytes->end(), text.begin(), text.end());
}

}  // namespace

StructuredCloneMessage MakeTextObjectMessage(std::string_view key, std::string_view text) {
  std::vector<uint8_t> bytes = {kCloneEnvelopeTag};
  AppendVarint(&bytes, kCloneEnvelopeVersion);
  bytes.push_back(kEngineFormatVersionTag);
  bytes.push_back(kEngineFormatVersion);
  bytes.push_back(kBeginObjectTag);
  AppendOneByteString(&bytes, key);
  AppendOneByteString(&bytes, text);
  bytes.push_back(kEndObjectTag);
  AppendVarint(&bytes, 1);
  StructuredCloneMessage message;
  message.CopyEncodedMessage(bytes);
  message.sender_agent_cluster_id = GetProcessAgentClusterId();
  return message;
}

}  // namespace brindlex
