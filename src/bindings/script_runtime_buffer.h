// The script runtime's byte buffers (Node's Buffer, a Uint8Array) as native code reads and makes
// them.
//
//   if (!ScriptRuntimeIsBuffer(value))
//     return thrower.ThrowError(kNotABufferError);
//   std::span<const uint8_t> bytes = ScriptRuntimeBufferBytes(value);
//   v8::Local<v8::Object> copy;
//   if (!ScriptRuntimeMakeBufferCopy(isolate, bytes).ToLocal(&copy))
//     return;                                   // an error is pending in the script
//
// Making a buffer needs a Node environment in the isolate's current context, and memory: when
// either is missing the result is empty and an error is pending in the script (Node's own),
// never a crash.
//
// Threading: on the isolate's thread, in a handle scope with a context entered. The bytes of a
// buffer are valid while the buffer is alive and not detached; copy them before running script.
#ifndef SRC_BINDINGS_SCRIPT_RUNTIME_BUFFER_H_
#define SRC_BINDINGS_SCRIPT_RUNTIME_BUFFER_H_

#include <v8.h>

#include <cstdint>
#include <memory>
#include <span>

namespace brindlex {

bool ScriptRuntimeIsBuffer(v8::Local<v8::Value> value);
// The bytes of a buffer; empty for any other value.
std::span<const uint8_t> ScriptRuntimeBufferBytes(v8::Local<v8::Value> value);

// A new buffer holding a copy of `bytes`.
v8::MaybeLocal<v8::Object> ScriptRuntimeMakeBufferCopy(v8::Isolate* isolate,
                                                       std::span<const uint8_t> bytes);

// Memory for a buffer that native code fills before handing it out: null when it cannot be had.
struct BufferMemoryDeleter {
  void operator()(uint8_t* data) const;
};
using BufferMemory = std::unique_ptr<uint8_t[], BufferMemoryDeleter>;
BufferMemory AllocateBufferMemory(size_t size);

// A new buffer that takes over `memory` of `size` bytes without copying it.
v8::MaybeLocal<v8::Object> ScriptRuntimeMakeBuffer(v8::Isolate* isolate,
                                                   BufferMemory memory,
                                                   size_t size);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_RUNTIME_BUFFER_H_
