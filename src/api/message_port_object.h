// MessagePortObject: the main process's script object for one end of a message channel, a pair
// of ports joined by a pipe of the IPC system. The other end may live in this process, in a page
// or in a utility process: every end speaks the port message of src/ipc/message_port_message.h.
//
//   const { port1, port2 } = process._linkedBinding('brindlex_message_port').newChannel();
//   port2.on('message', ({ data, ports }) => ...);
//   port2.start();
//   port1.postMessage({ hello: 1 }, [otherPort]);
//
// A port is entangled while it holds a live pipe. Messages wait in the pipe until the port is
// started, and are then delivered in arrival order as kMessagePortMessageEvent. A port listed in
// another post's transfer list is detached: its pipe travels with that message and the port
// ignores post and start from then on. Closing a port (or the peer closing its end) emits
// kMessagePortCloseEvent once.
//
// Ownership: owned by its script wrapper. While it is started, not closed and entangled it holds
// its wrapper strongly (the pin), so that a port that can still deliver messages is not
// collected, and keeps the script environment's event loop alive, as a started port of Node's
// does (its messages arrive through the engine's loop, which the environment's work does not
// count); otherwise the wrapper's collection deletes it. Ports still alive when the script
// environment ends are deleted then (ExitCleanupObject).
//
// Threading: the main thread of the process, in its script engine instance; the pipe's connector
// sends and dispatches there.
#ifndef SRC_API_MESSAGE_PORT_OBJECT_H_
#define SRC_API_MESSAGE_PORT_OBJECT_H_

#include <uv.h>
#include <v8.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_port_endpoint.h"
#include "engine/v8/arguments.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kMessagePortTypeName[] = "MessagePortMain";

// Script-facing names.
inline constexpr std::string_view kMessagePortPostMethod = "postMessage";
inline constexpr std::string_view kMessagePortStartMethod = "start";
inline constexpr std::string_view kMessagePortCloseMethod = "close";
inline constexpr std::string_view kMessagePortMessageEvent = "message";
inline constexpr std::string_view kMessagePortCloseEvent = "close";
inline constexpr std::string_view kMessagePortDataKey = "data";
inline constexpr std::string_view kMessagePortPortsKey = "ports";
static_assert(kMessagePortMessageEvent.size() == 7 && kMessagePortCloseEvent.size() == 5);
static_assert(kMessagePortDataKey.size() == 4 && kMessagePortPortsKey.size() == 5);

// What a refused post throws. A refused transfer list names the entry: kTransferEntryPrefix, the
// index in decimal, then the ending of the case.
inline constexpr std::string_view kPostWithoutMessageError =
    "postMessage needs the message as its argument";
inline constexpr std::string_view kTransferNotArrayError =
    "The second argument must be an array of ports.";
inline constexpr std::string_view kTransferNotPortsError = "Only ports can be transferred";
inline constexpr std::string_view kTransferEntryPrefix = "Port at index ";
inline constexpr std::string_view kTransferNotNativeEnding = " is no native object";
inline constexpr std::string_view kTransferSelfEnding = " is the port that posts it";
inline constexpr std::string_view kTransferRefusalInfix = " is ";
inline constexpr std::string_view kTransferNullWord = "null";
inline constexpr std::string_view kTransferDetachedWord = "already detached";
inline constexpr std::string_view kTransferDuplicateWord = "a duplicate";
inline constexpr std::string_view kTransferRefusalEnding = ".";
static_assert(kPostWithoutMessageError.size() == 45 && kTransferNotArrayError.size() == 46);
static_assert(kTransferNotPortsError.size() == 29 && kTransferEntryPrefix.size() == 14);
static_assert(kTransferNotNativeEnding.size() == 20 && kTransferSelfEnding.size() == 26);
static_assert(kTransferRefusalInfix.size() == 4 && kTransferDetachedWord.size() == 16);
static_assert(kTransferRefusalEnding.size() == 1);

class MessagePortObject final : public WrappedNativeObject,
                                public ExitCleanupObject,
                                private ipc::MessagePortEndpoint::Client {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kMessagePortTypeName};

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // A new port and its wrapper (which owns it), not entangled; {} when no wrapper can be made.
  // Needs an entered context.
  static std::pair<v8::Local<v8::Object>, MessagePortObject*> Create(v8::Isolate* isolate);

  ~MessagePortObject() override;

  // Takes `descriptor` (and its pipe) over; the port is then entangled, not started.
  void Entangle(ipc::MessagePortDescriptor descriptor);
  // Gives the pipe back inside the descriptor; the port is then detached.
  ipc::MessagePortDescriptor Disentangle();

  bool IsEntangled() const { return endpoint_.IsEntangled(); }
  bool started() const { return endpoint_.started(); }
  bool closed() const { return endpoint_.closed(); }

  // Script methods. Post: (message, transfer list?).
  void Post(v8_helpers::Arguments* arguments);
  void Start();
  void Close();

 private:
  MessagePortObject();

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // ipc::MessagePortEndpoint::Client:
  bool OnPortMessage(ipc::Message* message) override;
  void OnPortClosed() override;
  void OnPortPinChanged(bool pinned) override;

  // Closes the handle held on a loop, then holds one on `loop` unless it is null.
  void KeepLoopAlive(uv_loop_t* loop);
  void Emit(std::vector<v8::Local<v8::Value>> arguments);

  v8::Global<v8::Object> pin_;
  // Held while pinned, on the loop of the environment the port was made in (none without one).
  uv_async_t* keep_alive_ = nullptr;
  ipc::MessagePortEndpoint endpoint_{this};
};

// The event object of a port message: `data` under kMessagePortDataKey, the ports' wrappers (an
// array) under kMessagePortPortsKey. In `context`.
v8::Local<v8::Object> MessagePortEventObject(v8::Local<v8::Context> context,
                                             v8::Local<v8::Value> data,
                                             const std::vector<v8::Local<v8::Value>>& ports);

// A new port for each descriptor, entangled with it and not started, in the same order. Entries
// whose wrapper cannot be made are left out. Needs an entered context.
std::vector<std::pair<v8::Local<v8::Object>, MessagePortObject*>> EntanglePorts(
    v8::Isolate* isolate,
    std::vector<ipc::MessagePortDescriptor> descriptors);

// Checks the ports listed for transfer and detaches them, in list order. The first null,
// detached (or closed) or repeated entry throws the refusal Error naming its index, sets `threw`
// and detaches nothing. An empty list gives an empty result.
std::vector<ipc::MessagePortDescriptor> CheckTransferList(v8::Isolate* isolate,
                                                          std::vector<MessagePortObject*> ports,
                                                          bool* threw);

// Reads a script transfer list into ports: false (and a TypeError thrown) when `value` is not
// an array, an element is no wrapped native object, or one is not a port. The post of a port and
// of a frame share it; `self` (may be null) is the posting port, refused with its own Error.
bool MessagePortListFromValue(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              const MessagePortObject* self,
                              std::vector<MessagePortObject*>* ports);

}  // namespace brindlex

#endif  // SRC_API_MESSAGE_PORT_OBJECT_H_
