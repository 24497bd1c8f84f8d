/*
 * Gives a page a script object for one end of a message pipe. Create wraps a descriptor and
 * Entangle puts its pipe under a paused connector; Start lets the messages in, Accept turns each
 * into an event for the page's onmessage, and PostMessage sends the other way. Disentangle takes
 * the pipe back out, for a transfer or a close. The connector, started_ and closed_ together
 * decide whether the object pins its own wrapper, so a change that can alter the answer is
 * followed by UpdatePin.
 */
#include "src/renderer/page_port_object.h"

#include <set>
#include <string>
#include <utility>

#include "engine/v8/converter.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"
#include "src/ipc/message_port_message.h"

namespace brindlex {

PagePortObject::PagePortObject() = default;

PagePortObject::~PagePortObject() {
  if (IsEntangled())
    Disentangle().Reset();
  descriptor_.Reset();
  pin_.Reset();
}

// static
std::pair<v8::Local<v8::Object>, PagePortObject*> PagePortObject::Create(
    v8::Isolate* isolate,
    ipc::MessagePortDescriptor descriptor) {
  // The unique_ptr frees the port if no wrapper can be made; after release() the wrapper owns it.
  std::unique_ptr<PagePortObject> port(new PagePortObject());
  v8::Local<v8::Object> wrapper;
  if (!port->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  port->Entangle(std::move(descriptor));
  return {wrapper, port.release()};
}

// static
v8::Local<v8::FunctionTemplate> PagePortObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate);
}

// static
void PagePortObject::BuildClassTemplate(v8::Isolate* isolate,
                                        v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kPagePortTypeName)
      .SetMethod("postMessage", &PagePortObject::PostMessage)
      .SetMethod("start", &PagePortObject::Start)
      .SetMethod("close", &PagePortObject::Close);
}

bool PagePortObject::IsEntangled() const {
  return connector_ && connector_->is_valid() && !connector_->encountered_error();
}

void PagePortObject::Entangle(ipc::MessagePortDescriptor descriptor) {
  descriptor_ = std::move(descriptor);
  connector_ = std::make_unique<ipc::Connector>(descriptor_.TakeHandleToEntangle());
  // Paused until Start, so that no message is delivered before the page has set its handlers.
  connector_->PauseIncomingMethodCallProcessing();
  connector_->set_incoming_receiver(this);
  // Bound weakly: an error reported after the port is gone calls nothing.
  connector_->set_connection_error_handler(
      base::BindOnce(&PagePortObject::Close, weak_factory_.GetWeakPtr()));
}

// Hands the pipe back from the connector to the descriptor and gives the descriptor away. With the
// connector gone IsEntangled is false, so UpdatePin drops the pin. closed_ stays as it was and no
// handler runs: a transfer is not a close.
ipc::MessagePortDescriptor PagePortObject::Disentangle() {
  if (connector_) {
    descriptor_.GiveDisentangledHandle(connector_->PassMessagePipe());
    connector_.reset();
  }
  UpdatePin();
  return std::move(descriptor_);
}

// The pin is a strong handle to the port's own wrapper. Without it, a started port that the page
// no longer refers to could be garbage collected while messages can still come.
void PagePortObject::UpdatePin() {
  if (started_ && !closed_ && IsEntangled()) {
    if (pin_.IsEmpty() && isolate()) {
      v8::HandleScope handle_scope(isolate());
      pin_.Reset(isolate(), GetWrapper());
    }
  } else {
    pin_.Reset();
  }
}

void PagePortObject::Start() {
  if (closed_ || !IsEntangled() || started_)
    return;
  // Set before UpdatePin, which reads it; the pin is then in place before the resumed messages
  // arrive.
  started_ = true;
  UpdatePin();
  connector_->ResumeIncomingMethodCallProcessing();
}

void PagePortObject::PostMessage(v8_helpers::Arguments* arguments) {
  if (closed_ || !IsEntangled())
    return;
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Value> value;
  if (!arguments->GetNext(&value)) {
    arguments->ThrowError();
    return;
  }
  TransferableMessage message;
  // Cloned before the transfer list is read: a value that cannot be cloned returns here with the
  // listed ports still attached.
  if (!SerializeScriptValue(isolate, value, &message.message))
    return;
  v8::Local<v8::Value> transfer;
  if (!arguments->GetNext(&transfer))
    transfer = v8::Undefined(isolate);
  std::vector<ipc::MessagePortDescriptor> ports;
  if (!TakePagePortsForTransfer(isolate, transfer, this, &ports))
    return;
  message.SetPorts(std::move(ports));
  ipc::Message ipc_message = EncodeMessagePortMessage(std::move(message));
  connector_->Accept(&ipc_message);
}

// Runs for the page's close() and as the connector's error handler. After an error IsEntangled is
// false, so the connector is dropped without taking its pipe back. closed_ is set before onclose
// is called, so a close() inside the handler returns at once and onclose is not called again.
void PagePortObject::Close() {
  if (closed_)
    return;
  if (IsEntangled())
    Disentangle().Reset();
  connector_.reset();
  closed_ = true;
  UpdatePin();
  if (isolate())
    CallHandler(kPagePortCloseHandler, {});
}

bool PagePortObject::Accept(ipc::Message* message) {
  TransferableMessage transferable;
  if (!DecodeMessagePortMessage(message, &transferable) || !isolate())
    return false;
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return false;
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> ports = EntanglePagePorts(isolate, transferable.TakePorts());
  v8::Local<v8::Object> event = v8::Object::New(isolate);
  event
      ->Set(context, v8_helpers::StringToV8(isolate, kPagePortDataKey),
            DeserializeScriptValue(isolate, transferable.message))
      .Check();
  event
      ->Set(context, v8_helpers::StringToV8(isolate, kPagePortPortsKey),
            v8::Array::New(isolate, ports.data(), ports.size()))
      .Check();
  CallHandler(kPagePortMessageHandler, {event});
  return true;
}

void PagePortObject::CallHandler(std::string_view name,
                                 std::vector<v8::Local<v8::Value>> arguments) {
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  // The page's handler may throw: that is the page's error, not the renderer's end.
  v8::TryCatch try_catch(isolate);
  CallScriptMethod(isolate, wrapper, name, std::move(arguments));
  // Under kScoped, V8 runs queued promise reactions as the outermost MicrotasksScope ends; under
  // the other policies they are asked for here.
  if (isolate->GetMicrotasksPolicy() != v8::MicrotasksPolicy::kScoped)
    isolate->PerformMicrotaskCheckpoint();
}

std::vector<v8::Local<v8::Value>> EntanglePagePorts(v8::Isolate* isolate,
                                                    std::vector<ipc::MessagePortDescriptor> ports) {
  std::vector<v8::Local<v8::Value>> wrappers;
  for (ipc::MessagePortDescriptor& descriptor : ports) {
    // A descriptor that gets no wrapper is left out, so three descriptors may give only two ports.
    auto [wrapper, port] = PagePortObject::Create(isolate, std::move(descriptor));
    if (port)
      wrappers.push_back(wrapper);
  }
  return wrappers;
}

bool TakePagePortsForTransfer(v8::Isolate* isolate,
                              v8::Local<v8::Value> transfer,
                              const PagePortObject* self,
                              std::vector<ipc::MessagePortDescriptor>* out) {
  if (transfer.IsEmpty() || transfer->IsUndefined())
    return true;
  auto refuse = [isolate] {
    ScriptErrorThrower(isolate).ThrowTypeError(kIpcTransferError);
    return false;
  };
  if (!transfer->IsArray())
    return refuse();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = transfer.As<v8::Array>();
  std::vector<PagePortObject*> ports;
  std::set<PagePortObject*> seen;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element))
      return false;
    auto* port = WrappedNativeObjectFromWrapper<PagePortObject>(isolate, element);
    // Refuses a value that is no port, the posting port itself, a detached or closed port, and a
    // repeat: with [a, b, a] the third element fails, and a and b stay attached.
    if (!port || port == self || !port->IsEntangled() || !seen.insert(port).second)
      return refuse();
    ports.push_back(port);
  }
  // Only now: a refused list detaches nothing.
  for (PagePortObject* port : ports)
    out->push_back(port->Disentangle());
  return true;
}

}  // namespace brindlex
