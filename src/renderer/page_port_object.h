// PagePortObject: a page's end of a message channel whose other end lives in another process (the
// main process or another page), over a pipe of the IPC system, speaking the port message of
// src/ipc/message_port_message.h. Pages get one for every port the main process transfers to them
// and can transfer it on, to the main process or through it to another page.
//
//   brindlexIpc.onMessage = (internal, channel, [port]) => {
//     port.onmessage = ({ data, ports }) => ...;
//     port.onclose = () => ...;
//     port.start();
//     port.postMessage('hello', [otherPort]);
//   };
//
// Messages wait in the pipe until start() and then arrive in order through the port's onmessage
// property (if it holds a function); a port whose other end closes calls onclose once. A port
// listed in a transfer list is detached and ignores postMessage and start from then on.
//
// TODO: this stands in for the page engine's own MessagePort, until its ports run on pipes.
//
// Ownership: owned by its script wrapper, and pinned while started, open and entangled.
// Threading: the renderer's main thread.
#ifndef SRC_RENDERER_PAGE_PORT_OBJECT_H_
#define SRC_RENDERER_PAGE_PORT_OBJECT_H_

#include <v8.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_receiver.h"
#include "engine/v8/arguments.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

inline constexpr char kPagePortTypeName[] = "PagePort";
inline constexpr std::string_view kPagePortMessageHandler = "onmessage";
inline constexpr std::string_view kPagePortCloseHandler = "onclose";
inline constexpr std::string_view kPagePortDataKey = "data";
inline constexpr std::string_view kPagePortPortsKey = "ports";
// What a refused transfer list throws (a TypeError), from a port's post and the frame's.
inline constexpr std::string_view kIpcTransferError = "Transfer list is not valid";
static_assert(kIpcTransferError.size() == 26);

class PagePortObject final : public WrappedNativeObject, private ipc::MessageReceiver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPagePortTypeName};

  // A new port entangled with `descriptor`, not started, and its wrapper; {} without a wrapper.
  static std::pair<v8::Local<v8::Object>, PagePortObject*> Create(
      v8::Isolate* isolate,
      ipc::MessagePortDescriptor descriptor);

  ~PagePortObject() override;

  bool IsEntangled() const;
  ipc::MessagePortDescriptor Disentangle();

  // Script methods.
  void PostMessage(v8_helpers::Arguments* arguments);
  void Start();
  void Close();

 private:
  PagePortObject();

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  void Entangle(ipc::MessagePortDescriptor descriptor);
  void UpdatePin();
  void CallHandler(std::string_view name, std::vector<v8::Local<v8::Value>> arguments);

  // ipc::MessageReceiver:
  bool Accept(ipc::Message* message) override;

  std::unique_ptr<ipc::Connector> connector_;
  ipc::MessagePortDescriptor descriptor_;
  bool started_ = false;
  bool closed_ = false;
  v8::Global<v8::Object> pin_;
  base::WeakPtrFactory<PagePortObject> weak_factory_{this};
};

// Page ports for the transferred channels, in order. Needs an entered context.
std::vector<v8::Local<v8::Value>> EntanglePagePorts(v8::Isolate* isolate,
                                                    std::vector<ipc::MessagePortDescriptor> ports);

// Reads a page's transfer list (undefined: none) and detaches its ports, in order, once the whole
// list is known good: an array of page ports, each open, not yet detached and listed once. False
// (and kIpcTransferError thrown as a TypeError) otherwise, with no port detached.
bool TakePagePortsForTransfer(v8::Isolate* isolate,
                              v8::Local<v8::Value> transfer,
                              const PagePortObject* self,
                              std::vector<ipc::MessagePortDescriptor>* out);

}  // namespace brindlex

#endif  // SRC_RENDERER_PAGE_PORT_OBJECT_H_
