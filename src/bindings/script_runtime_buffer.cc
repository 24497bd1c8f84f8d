#include "src/bindings/script_runtime_buffer.h"

#include <node_buffer.h>

#include <cstdlib>
#include <utility>

namespace brindlex {

bool ScriptRuntimeIsBuffer(v8::Local<v8::Value> value) {
  return !value.IsEmpty() && node::Buffer::HasInstance(value);
}

std::span<const uint8_t> ScriptRuntimeBufferBytes(v8::Local<v8::Value> value) {
  if (!ScriptRuntimeIsBuffer(value))
    return {};
  return std::span(reinterpret_cast<const uint8_t*>(node::Buffer::Data(value)),
                   node::Buffer::Length(value));
}

v8::MaybeLocal<v8::Object> ScriptRuntimeMakeBufferCopy(v8::Isolate* isolate,
                                                       std::span<const uint8_t> bytes) {
  return node::Buffer::Copy(isolate, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void BufferMemoryDeleter::operator()(uint8_t* data) const {
  std::free(data);
}

BufferMemory AllocateBufferMemory(size_t size) {
  // At least one byte, so that an empty buffer still has memory of its own to hand over.
  return BufferMemory(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
}

v8::MaybeLocal<v8::Object> ScriptRuntimeMakeBuffer(v8::Isolate* isolate,
                                                   BufferMemory memory,
                                                   size_t size) {
  if (!memory)
    return {};
  // Node frees it with free() once the buffer is collected, or at once when it fails.
  return node::Buffer::New(isolate, reinterpret_cast<char*>(memory.release()), size);
}

}  // namespace brindlex
