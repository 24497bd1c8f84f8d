// PageMessagePort: the native side of a page's MessagePort. Every port, those of a
// `new MessageChannel()` included, is one end of a pipe of the IPC system, so that a port can be
// transferred to another page, another frame or the main process, and its peer may live in any
// of them. Messages are the engine's port messages (engine/ipc/transferable_message_record.h)
// holding values in the engine's travelling form (serialized_script_value.h).
//
// The DOM script's MessagePort is the script object; it reaches its native side through the DOM
// natives below and is told of messages and of its closing through the hooks it registers for
// its context (kPortHooksNative: an object with `create`, `message` and `close` functions;
// `create` makes the port from the bare object of the engine it is given).
//
// A port is an object of the engine (it has an internal field), so a value holding one is never
// copied as a plain object: a port inside a posted message must be in its transfer list, and
// arrives as the port that arrives there; anywhere else it makes the copy fail.
// Listeners see `message` events (data, ports) once the port is started, in arrival order, and
// one `close` event when the port closes (by close(), or because the peer's end went).
//
// Transfer: a transfer list is checked whole before any port is detached, so a refused post
// loses no port: each entry must be a port of the page, hold its channel, be listed once and not
// be the posting port.
//
// Ownership: the script object owns its native side (deleted when the object is collected). A
// started, open, entangled port keeps its object alive. A context's ports close when the context
// is released (ClosePagePortsOf()).
//
// Threading: the render thread.
#ifndef ENGINE_RENDERER_PAGE_MESSAGE_PORT_H_
#define ENGINE_RENDERER_PAGE_MESSAGE_PORT_H_

#include <v8.h>

#include <span>
#include <vector>

#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_port_endpoint.h"
#include "engine/ipc/message_segment.h"

namespace content {

// The DOM natives of ports, by name: newChannel() -> [port1, port2]; portPost(port, message,
// transfer) -> undefined, or the refusal of TakeMessageWithPorts() with nothing sent;
// portStart(port); portClose(port); portHooks(hooks); and, for structuredClone() and a window's
// postMessage() in this process, clone(value, transfer) -> {value, ports}: the copy and the
// ports of the caller's context that the ports of `transfer` moved to (standing in the copy where
// those stood in `value`), or the refusal with nothing detached.
struct PageMessagePortNative {
  const char* name;
  v8::FunctionCallback callback;
};
const std::vector<PageMessagePortNative>& PageMessagePortNatives();
inline constexpr char kPortHooksNative[] = "portHooks";

// Why a transfer list was refused, as portPost answers it (the DOM script makes the page's
// exception of it).
enum class PortTransferRefusal {
  kNotAList = 1,    // neither a list nor an options object with one
  kNotAPort = 2,    // the entry is no MessagePort of this engine
  kSourcePort = 3,  // the entry is the posting port
  kDetached = 4,    // the entry no longer holds its channel (transferred or closed)
  kDuplicate = 5,   // the entry is listed before
  // The message cannot be copied (a port inside it that is not in the transfer list, say); the
  // answer carries the serialiser's text as its third element.
  kNotCloneable = 6,
  kBufferDetached = 7,   // the entry is an ArrayBuffer detached already, or one never detachable
  kBufferDuplicate = 8,  // the entry is an ArrayBuffer listed before
};

// A message as a postMessage() takes it: the value in its travelling form
// (serialized_script_value.h), and the channels of the ports of its transfer list, detached.
struct TakenMessage {
  ipc::MessageSegment value;
  std::vector<ipc::MessagePortDescriptor> channels;
};
// Takes `value` with the ports `transfer` names: the list is checked whole, the value serialised
// with those ports in their places (any other port inside it is refused), the list checked again
// (serialising ran page script, which may have moved or closed a port) and its ports detached.
// False when nothing was taken, no port detached: then either `refusal` holds the answer of the
// DOM natives ([refusal, index], or [kNotCloneable, 0, the serialiser's text]) or an exception
// goes on (a getter of the value threw, or script is terminating).
bool TakeMessageWithPorts(v8::Isolate* isolate,
                          v8::Local<v8::Value> value,
                          v8::Local<v8::Value> transfer,
                          TakenMessage* taken,
                          v8::Local<v8::Value>* refusal);
// Closes ports made for a message that is then not delivered (it did not read); their peers
// hear the close.
void CloseUndeliveredPorts(v8::Isolate* isolate, std::span<const v8::Local<v8::Value>> ports);

// True when `value` is a page's port object.
bool IsPageMessagePort(v8::Isolate* isolate, v8::Local<v8::Value> value);

// The message-port converter of the embedder: a page's port object for the channel
// `descriptor`, made in `context`, entangled and not started. Empty when the context carries no
// DOM (its ports hooks are not registered).
v8::MaybeLocal<v8::Object> EntangleMessagePortChannel(v8::Local<v8::Context> context,
                                                      ipc::MessagePortDescriptor descriptor);

// Detaches the ports `objects` name and hands their channels over, in order, when every entry is
// a page's port that holds its channel and none is listed twice; otherwise false, with no port
// detached.
bool DisentangleMessagePortChannels(v8::Isolate* isolate,
                                    const std::vector<v8::Local<v8::Value>>& objects,
                                    std::vector<ipc::MessagePortDescriptor>* channels);

// Closes every port made in `context` (their peers hear the close); for a context about to be
// released.
void ClosePagePortsOf(v8::Local<v8::Context> context);

}  // namespace content

#endif  // ENGINE_RENDERER_PAGE_MESSAGE_PORT_H_
