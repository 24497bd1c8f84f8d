// The message-port module of the main process (kMessagePortModuleName): loading it gives the
// exports object one function, kNewChannelFunction, that makes a channel: an object holding two
// new, entangled, not started ports under kChannelFirstPortKey and kChannelSecondPortKey.
//
//   const { newChannel } = process._linkedBinding('brindlex_message_port');
//   const { port1, port2 } = newChannel();
//
// Threading: the main thread, with a context entered.
#ifndef SRC_API_MESSAGE_PORT_MODULE_H_
#define SRC_API_MESSAGE_PORT_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kNewChannelFunction = "newChannel";
inline constexpr std::string_view kChannelFirstPortKey = "port1";
inline constexpr std::string_view kChannelSecondPortKey = "port2";
static_assert(kNewChannelFunction.size() == 10);
static_assert(kChannelFirstPortKey.size() == 5 && kChannelSecondPortKey.size() == 5);

// The channel object, or an empty handle when the engine could not make it.
v8::Local<v8::Object> MessageChannelCreate(v8::Isolate* isolate);

void InitializeMessagePortModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterMessagePortModule();

}  // namespace brindlex

#endif  // SRC_API_MESSAGE_PORT_MODULE_H_
