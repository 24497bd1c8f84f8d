/*
 * Carries values between the utility process's script and its parent over one pipe. A single
 * object, made on demand, serves both the native side, which connects the pipe, and the script,
 * which reaches it through the module's function. Outgoing, Post clones a value, encodes it and
 * hands it to the endpoint; incoming, the endpoint calls OnPortMessage, which decodes the message,
 * entangles its ports and emits an event on the wrapper. Connect has to come first for anything to
 * be sent, since Post drops values while the endpoint is not entangled.
 */
#include "src/utility/parent_link.h"

#include <utility>
#include <vector>

#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/message_port_object.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_method.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"
#include "src/ipc/message_port_message.h"

namespace brindlex {

namespace {

ParentLink* g_link = nullptr;

v8::Local<v8::Object> ParentLinkWrapper(v8::Isolate* isolate) {
  return ParentLink::Get()->GetOrCreateWrapper(isolate);
}

}  // namespace

// static
ParentLink* ParentLink::Get() {
  // The main thread only: no other thread makes or reads the link.
  if (!g_link)
    g_link = new ParentLink();
  return g_link;
}

ParentLink::ParentLink() = default;

ParentLink::~ParentLink() {
  pin_.Reset();
  // Clearing the pointer keeps Get from returning a destroyed link; it would make a new one
  // instead.
  if (g_link == this)
    g_link = nullptr;
}

void ParentLink::Connect(ipc::MessagePortDescriptor descriptor) {
  // Entangled paused: the parent's early messages wait until the script starts the link.
  endpoint_.Entangle(std::move(descriptor));
}

// static
v8::Local<v8::FunctionTemplate> ParentLink::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate, GetEmitterObjectTemplate(isolate));
}

// static
void ParentLink::BuildClassTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kParentLinkTypeName)
      .SetMethod(kParentLinkPostMethod, &ParentLink::Post)
      .SetMethod(kParentLinkStartMethod, &ParentLink::Start)
      .SetMethod(kParentLinkPauseMethod, &ParentLink::Pause);
}

v8::Local<v8::Object> ParentLink::GetOrCreateWrapper(v8::Isolate* isolate) {
  if (!pin_.IsEmpty())
    return pin_.Get(isolate);
  v8::Local<v8::Object> wrapper;
  // On failure pin_ stays empty, so the caller gets an empty handle and the next call tries again.
  if (!CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  pin_.Reset(isolate, wrapper);
  return wrapper;
}

void ParentLink::Post(v8_helpers::Arguments* arguments) {
  // The second test covers a link that Connect has not reached yet. Both come before the argument
  // is read, so an uncloneable value does not throw here.
  if (closed() || !endpoint_.IsEntangled())
    return;
  v8::Isolate* isolate = arguments->isolate();
  v8::Local<v8::Value> value = v8::Undefined(isolate);
  arguments->GetNext(&value);
  TransferableMessage message;
  // A value that cannot be cloned has thrown: nothing goes out.
  if (!SerializeScriptValue(isolate, value, &message.message))
    return;
  endpoint_.Send(EncodeMessagePortMessage(std::move(message)));
}

void ParentLink::Start() {
  endpoint_.Start();
}

void ParentLink::Pause() {
  endpoint_.Pause();
}

bool ParentLink::OnPortMessage(ipc::Message* message) {
  TransferableMessage transferable;
  // Refused: the endpoint then closes the link, as for a broken pipe.
  if (!DecodeMessagePortMessage(message, &transferable) || !isolate())
    return false;
  v8::Isolate* isolate = this->isolate();
  // The endpoint makes this call, not the script, so the locals below need a handle scope of their
  // own, and the wrapper's context is entered further down.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return false;
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> ports;
  // The ports become wrappers before the value is read, because the deserializer takes them; the
  // event then lists the same wrappers.
  for (auto& [port_wrapper, port] : EntanglePorts(isolate, transferable.TakePorts()))
    ports.push_back(port_wrapper);
  v8::Local<v8::Value> data = DeserializeScriptValue(isolate, transferable.message, ports);
  CallScriptMethod(isolate, wrapper, kEmitMethodName,
                   {v8_helpers::StringToV8(isolate, kMessagePortMessageEvent),
                    MessagePortEventObject(context, data, ports)});
  // The result of the emit call is not looked at.
  return true;
}

void InitializeParentLinkModule(v8::Local<v8::Object> exports,
                                v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context,
                                void* priv) {
  SetScriptMethod(v8_helpers::Dictionary(context->GetIsolate(), exports), kParentLinkGetFunction,
                  &ParentLinkWrapper);
}

}  // namespace brindlex
