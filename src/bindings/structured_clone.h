// Serialising script values into StructuredCloneMessages and reading them back.
//
//   StructuredCloneMessage message;
//   if (!SerializeScriptValue(isolate, value, &message))
//     return;   // the script has a pending Error with kValueCannotBeClonedError; send nothing
//   ...
//   v8::Local<v8::Value> value = DeserializeScriptValue(isolate, message);   // null when corrupt
//
// The bytes are the engine's own form of a value that travels
// (engine/renderer/serialized_script_value.h).
//
// Values the engine cannot clone (functions, symbols, native objects without a host-object
// codec, see structured_clone_host_object.h) make SerializeScriptValue throw and leave the message
// as it was.
//
// Threading: on the isolate's thread, in a handle scope with the context entered in which the
// value lives (serialising) or the copy is to be made (deserialising).
#ifndef SRC_BINDINGS_STRUCTURED_CLONE_H_
#define SRC_BINDINGS_STRUCTURED_CLONE_H_

#include <v8.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/renderer/serialized_script_value.h"
#include "src/bindings/structured_clone_message.h"

namespace brindlex {

using renderer::kCloneEnvelopeTag;
using renderer::kCloneEnvelopeVersion;
using renderer::kCloneTrailerReferenceSize;
using renderer::kCloneTrailerReferenceTag;
using renderer::kFirstCloneEnvelopeVersionWithTrailer;

// Thrown by SerializeScriptValue in place of the engine's own data-clone error.
inline constexpr std::string_view kValueCannotBeClonedError = "The value could not be cloned";

// Fills `message` with `value`; true on success. On failure a script Error with
// kValueCannotBeClonedError is pending (unless the isolate is terminating) and `message` is
// untouched.
bool SerializeScriptValue(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          StructuredCloneMessage* message);

// A copy of the serialised value in the current context, or null when the bytes cannot be read.
// The bytes may come from another process: corrupt or truncated input answers null, leaves no
// exception pending and never reads outside the message.
// `ports` are the ports that arrived with the message, in order: a page's message may hold its
// transferred ports inside its value too (serialized_script_value.h), which then read as those.
v8::Local<v8::Value> DeserializeScriptValue(v8::Isolate* isolate,
                                            const StructuredCloneMessage& message,
                                            std::span<const v8::Local<v8::Value>> ports = {});

// A message holding the object {key: text}, written without the engine: for answers that must go
// out where no script context can make them (a page's object gone, a reply channel collected).
// `key` and `text` must be Latin-1 bytes (the runtime's fixed ASCII texts). Any thread.
StructuredCloneMessage MakeTextObjectMessage(std::string_view key, std::string_view text);

}  // namespace brindlex

#endif  // SRC_BINDINGS_STRUCTURED_CLONE_H_
