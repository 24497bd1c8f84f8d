/*
 * Makes a pair of ports joined by one pipe and offers that to script as a built-in module.
 * Registration hands the module table an initialiser; when that runs, it puts one function on the
 * exports, and each call of the function creates both ports before it gives them the two ends of a
 * new pipe. No state is kept between calls.
 */
#include "src/api/message_port_module.h"

#include "engine/ipc/message_port_descriptor.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/message_port_object.h"
#include "src/bindings/script_method.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

v8::Local<v8::Object> MessageChannelCreate(v8::Isolate* isolate) {
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  auto [first_wrapper, first] = MessagePortObject::Create(isolate);
  auto [second_wrapper, second] = MessagePortObject::Create(isolate);
  // A port made before the other failed is left to its wrapper, which already owns it.
  if (!first || !second)
    return v8::Local<v8::Object>();
  ipc::MessagePortDescriptorPair pair;
  first->Entangle(pair.TakePort0());
  second->Entangle(pair.TakePort1());
  v8::Local<v8::Object> channel = v8::Object::New(isolate);
  if (channel->Set(context, v8_helpers::StringToV8(isolate, kChannelFirstPortKey), first_wrapper)
          .IsNothing() ||
      channel->Set(context, v8_helpers::StringToV8(isolate, kChannelSecondPortKey), second_wrapper)
          .IsNothing()) {
    return v8::Local<v8::Object>();
  }
  // The channel's handle belongs to handle_scope, so it has to move to the caller's scope before
  // this one closes.
  return handle_scope.Escape(channel);
}

void InitializeMessagePortModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  SetScriptMethod(v8_helpers::Dictionary(isolate, exports), kNewChannelFunction,
                  &MessageChannelCreate);
}

void RegisterMessagePortModule() {
  ProvideBuiltinModule(kMessagePortModuleName, &InitializeMessagePortModule);
}

}  // namespace brindlex
