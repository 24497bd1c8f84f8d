// The one entry from the main process's messages into a page's script: the message hook, an
// object that the page-side script layer stores as a private value of its context's global
// (under MessageHookKey()), whose kOnMessageMethod is called once per message with
//
//   (internal: boolean, channel: string, ports: Array, arguments)
//
// A channel message passes its deserialised arguments as they are and no ports; a port message
// passes internal false, the transferred ports and a one-element array holding its message.
//
// A context without a hook object drops the message with one error log line
// (kNoMessageHookLog). The call runs in the context's microtask scope (and, where the context
// has a Node environment, its callback scope), so what the hook queues runs before the delivery
// returns; a hook that throws is reported as the page's uncaught error, and later messages are
// still delivered.
//
// Threading: the renderer's main thread, in a handle scope.
#ifndef SRC_RENDERER_RENDERER_MESSAGE_HOOK_H_
#define SRC_RENDERER_RENDERER_MESSAGE_HOOK_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "src/bindings/structured_clone_message.h"
#include "src/bindings/transferable_message.h"

namespace brindlex {

inline constexpr std::string_view kMessageHookName = "brindlex.messageHook";
inline constexpr std::string_view kOnMessageMethod = "onMessage";
inline constexpr std::string_view kNoMessageHookLog =
    "A message for the page came before its hook was installed.";
static_assert(kNoMessageHookLog.size() == 58);
// Logged (with the exception) when the hook's method is missing or throws.
inline constexpr std::string_view kMessageHookThrewLog = "the page's message hook threw: ";

// The private key of the hook object on a context's global.
v8::Local<v8::Private> MessageHookKey(v8::Isolate* isolate);

// Stores `hook` as the message hook of `context`.
void SetMessageHook(v8::Local<v8::Context> context, v8::Local<v8::Object> hook);

// Calls the hook of `context` with the four arguments; false when the context has no hook
// object (the message is dropped and logged).
bool CallOnMessageHook(v8::Local<v8::Context> context,
                       bool internal,
                       const std::string& channel,
                       v8::Local<v8::Array> ports,
                       v8::Local<v8::Value> arguments);

// A channel message: its arguments are deserialised in `context` (null when unreadable).
bool DeliverMessageToContext(v8::Local<v8::Context> context,
                             bool internal,
                             const std::string& channel,
                             const StructuredCloneMessage& arguments);

// A port message: the transferred channels become the page's MessagePorts
// (engine/renderer/page_message_port.h), in order.
bool DeliverPortMessageToContext(v8::Local<v8::Context> context,
                                 const std::string& channel,
                                 TransferableMessage message);

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_MESSAGE_HOOK_H_
