/*
 * Carries structured-clone messages between script and one end of a pipe held by endpoint_. Going
 * out, Post serialises the value, reads and checks the transfer list, detaches the listed ports
 * and sends one encoded message. Coming in, endpoint_ calls OnPortMessage, which decodes the
 * message, wraps the arrived pipes in new ports, rebuilds the value and emits an event on the
 * wrapper. The pin and the loop handle are taken and dropped together, on endpoint_'s notice.
 */
#include "src/api/message_port_object.h"

#include <node.h>

#include <set>
#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"
#include "src/bindings/wrapper_helpers.h"
#include "src/ipc/message_port_message.h"

namespace brindlex {

namespace {

std::string TransferEntryError(size_t index, std::string_view ending) {
  std::string text(kTransferEntryPrefix);
  text += std::to_string(index);
  text += ending;
  return text;
}

// Builds on TransferEntryError with " is " as the ending: index 2 and "a duplicate" give "Port at
// index 2 is a duplicate."
std::string TransferRefusal(size_t index, std::string_view word) {
  std::string text = TransferEntryError(index, kTransferRefusalInfix);
  text += word;
  text += kTransferRefusalEnding;
  return text;
}

}  // namespace

MessagePortObject::MessagePortObject() = default;

MessagePortObject::~MessagePortObject() {
  pin_.Reset();
  KeepLoopAlive(nullptr);
}

// static
v8::Local<v8::FunctionTemplate> MessagePortObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate, GetEmitterObjectTemplate(isolate));
}

// static
void MessagePortObject::BuildClassTemplate(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kMessagePortTypeName)
      .SetMethod(kMessagePortPostMethod, &MessagePortObject::Post)
      .SetMethod(kMessagePortStartMethod, &MessagePortObject::Start)
      .SetMethod(kMessagePortCloseMethod, &MessagePortObject::Close);
}

// static
std::pair<v8::Local<v8::Object>, MessagePortObject*> MessagePortObject::Create(
    v8::Isolate* isolate) {
  std::unique_ptr<MessagePortObject> port(new MessagePortObject());
  v8::Local<v8::Object> wrapper;
  if (!port->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  // The wrapper owns it now.
  return {wrapper, port.release()};
}

void MessagePortObject::Entangle(ipc::MessagePortDescriptor descriptor) {
  endpoint_.Entangle(std::move(descriptor));
}

ipc::MessagePortDescriptor MessagePortObject::Disentangle() {
  return endpoint_.Disentangle();
}

void MessagePortObject::OnPortPinChanged(bool pinned) {
  // Unpinning comes before the isolate check, so both holds are dropped even when isolate() is
  // null.
  if (!pinned) {
    pin_.Reset();
    KeepLoopAlive(nullptr);
    return;
  }
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  pin_.Reset(isolate(), GetWrapper());
  KeepLoopAlive(node::GetCurrentEventLoop(isolate()));
}

void MessagePortObject::KeepLoopAlive(uv_loop_t* loop) {
  // uv_close finishes on a later turn of the loop and libuv uses the handle until then, so the
  // memory is freed in the close callback and not here. Clearing keep_alive_ at once keeps a
  // second call from closing the same handle twice.
  if (keep_alive_) {
    uv_close(reinterpret_cast<uv_handle_t*>(keep_alive_),
             [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
    keep_alive_ = nullptr;
  }
  if (!loop)
    return;
  // Never sent: the handle only counts as pending work while it is open.
  keep_alive_ = new uv_async_t;
  uv_async_init(loop, keep_alive_, [](uv_async_t*) {});
}

void MessagePortObject::Start() {
  endpoint_.Start();
}

void MessagePortObject::Post(v8_helpers::Arguments* arguments) {
  // A closed or detached port ignores the post before it looks at the arguments, so even a call
  // without a message throws nothing.
  if (closed() || !IsEntangled())
    return;
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Value> value;
  if (!arguments->GetNext(&value)) {
    ScriptErrorThrower(isolate).ThrowTypeError(kPostWithoutMessageError);
    return;
  }
  TransferableMessage message;
  // Serialising comes before the transfer list is read: a value that cannot be cloned ends the
  // post with the listed ports still attached.
  if (!SerializeScriptValue(isolate, value, &message.message))
    return;
  std::vector<MessagePortObject*> ports;
  v8::Local<v8::Value> transfer;
  if (arguments->GetNext(&transfer) && !MessagePortListFromValue(isolate, transfer, this, &ports))
    return;
  bool threw = false;
  std::vector<ipc::MessagePortDescriptor> descriptors =
      CheckTransferList(isolate, std::move(ports), &threw);
  if (threw)
    return;
  message.SetPorts(std::move(descriptors));
  endpoint_.Send(EncodeMessagePortMessage(std::move(message)));
}

void MessagePortObject::Close() {
  endpoint_.Close();
}

void MessagePortObject::OnPortClosed() {
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  if (!GetWrapper().IsEmpty())
    Emit({v8_helpers::StringToV8(isolate(), kMessagePortCloseEvent)});
}

bool MessagePortObject::OnPortMessage(ipc::Message* message) {
  TransferableMessage transferable;
  // False reports to endpoint_ that nothing was delivered; after an undecodable message the port
  // then closes.
  if (!DecodeMessagePortMessage(message, &transferable) || !isolate())
    return false;
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  if (GetWrapper().IsEmpty())
    return false;
  v8::Local<v8::Context> context;
  // The call comes from the pipe's dispatch, where no context need be entered, so the wrapper's
  // own is entered for the objects made below.
  if (!GetWrapper()->GetCreationContext().ToLocal(&context))
    return false;
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> port_wrappers;
  // The ports are made before the value is read because the value may refer to them; it is given
  // the same wrappers that the event lists.
  for (auto& [wrapper, port] : EntanglePorts(isolate, transferable.TakePorts()))
    port_wrappers.push_back(wrapper);
  v8::Local<v8::Value> data = DeserializeScriptValue(isolate, transferable.message, port_wrappers);
  // Emitting is the last step: a listener may close or transfer this port, and nothing of it is
  // read afterwards.
  Emit({v8_helpers::StringToV8(isolate, kMessagePortMessageEvent),
        MessagePortEventObject(context, data, port_wrappers)});
  return true;
}

void MessagePortObject::Emit(std::vector<v8::Local<v8::Value>> arguments) {
  // Callers have a HandleScope open and have checked that the wrapper is not empty;
  // GetCreationContext is called on it without another check.
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (!wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  CallScriptMethod(isolate(), wrapper, kEmitMethodName, std::move(arguments));
}

v8::Local<v8::Object> MessagePortEventObject(v8::Local<v8::Context> context,
                                             v8::Local<v8::Value> data,
                                             const std::vector<v8::Local<v8::Value>>& ports) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> event = v8::Object::New(isolate);
  // CreateDataProperty defines an own property and runs no setter that script may have put on
  // Object.prototype. Check() ends the process if it fails.
  event->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kMessagePortDataKey), data)
      .Check();
  event
      ->CreateDataProperty(
          context, v8_helpers::StringToV8(isolate, kMessagePortPortsKey),
          v8::Array::New(isolate, const_cast<v8::Local<v8::Value>*>(ports.data()), ports.size()))
      .Check();
  return event;
}

std::vector<std::pair<v8::Local<v8::Object>, MessagePortObject*>> EntanglePorts(
    v8::Isolate* isolate,
    std::vector<ipc::MessagePortDescriptor> descriptors) {
  std::vector<std::pair<v8::Local<v8::Object>, MessagePortObject*>> ports;
  ports.reserve(descriptors.size());
  for (ipc::MessagePortDescriptor& descriptor : descriptors) {
    auto [wrapper, port] = MessagePortObject::Create(isolate);
    if (!port)
      continue;
    port->Entangle(std::move(descriptor));
    ports.emplace_back(wrapper, port);
  }
  return ports;
}

std::vector<ipc::MessagePortDescriptor> CheckTransferList(v8::Isolate* isolate,
                                                          std::vector<MessagePortObject*> ports,
                                                          bool* threw) {
  *threw = false;
  std::set<MessagePortObject*> seen;
  for (size_t i = 0; i < ports.size(); ++i) {
    // Null is tested first since the other tests use the pointer. Nothing is detached during this
    // loop, so a port listed twice is still entangled at its second visit and is named a
    // duplicate: for [pa, pb, pa] the insert at index 2 fails.
    std::string_view refusal;
    if (!ports[i])
      refusal = kTransferNullWord;
    else if (!ports[i]->IsEntangled())
      refusal = kTransferDetachedWord;
    else if (!seen.insert(ports[i]).second)
      refusal = kTransferDuplicateWord;
    if (!refusal.empty()) {
      // Nothing is detached yet: a refused post loses no port.
      ScriptErrorThrower(isolate).ThrowError(TransferRefusal(i, refusal));
      *threw = true;
      return {};
    }
  }
  std::vector<ipc::MessagePortDescriptor> descriptors;
  descriptors.reserve(ports.size());
  for (MessagePortObject* port : ports)
    descriptors.push_back(port->Disentangle());
  return descriptors;
}

bool MessagePortListFromValue(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              const MessagePortObject* self,
                              std::vector<MessagePortObject*>* ports) {
  if (!value->IsArray()) {
    ScriptErrorThrower(isolate).ThrowTypeError(kTransferNotArrayError);
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<v8::Local<v8::Value>> elements;
  // Get can run script getters, which may change the array, so the length is read again on each
  // turn.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element))
      return false;
    if (!NativePointerFromWrapper(isolate, element)) {
      ScriptErrorThrower(isolate).ThrowTypeError(TransferEntryError(i, kTransferNotNativeEnding));
      return false;
    }
    elements.push_back(element);
  }
  std::vector<MessagePortObject*> result;
  // Being a second pass, it lets an entry without a native object be reported ahead of an earlier
  // one of the wrong type.
  for (v8::Local<v8::Value> element : elements) {
    MessagePortObject* port = WrappedNativeObjectFromWrapper<MessagePortObject>(isolate, element);
    if (!port) {
      ScriptErrorThrower(isolate).ThrowTypeError(kTransferNotPortsError);
      return false;
    }
    result.push_back(port);
  }
  // The posting port must stay entangled to send, so it cannot be in its own list. With a null
  // self no entry matches, since result holds no null.
  for (size_t i = 0; i < result.size(); ++i) {
    if (result[i] == self) {
      ScriptErrorThrower(isolate).ThrowError(TransferEntryError(i, kTransferSelfEnding));
      return false;
    }
  }
  *ports = std::move(result);
  return true;
}

}  // namespace brindlex
