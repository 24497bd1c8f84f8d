/*
 * Hands messages that arrive for a page to a hook object kept on the context's global under a
 * private key. SetMessageHook must have run for a context before a message can be delivered there.
 * Both delivery functions rebuild the script values inside the target context, then go through
 * CallOnMessageHook, which finds the hook, calls its method and contains what it throws.
 */
#include "src/renderer/renderer_message_hook.h"

#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/renderer/page_message_port.h"
#include "engine/v8/converter.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/structured_clone.h"

namespace brindlex {

// ForApi gives the same key for the same name within an isolate, so storing and looking up meet
// without a cached handle. Page script cannot list or read a private property.
v8::Local<v8::Private> MessageHookKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, kMessageHookName));
}

// A second call for the same context replaces the earlier hook.
void SetMessageHook(v8::Local<v8::Context> context, v8::Local<v8::Object> hook) {
  v8::Isolate* isolate = context->GetIsolate();
  context->Global()->SetPrivate(context, MessageHookKey(isolate), hook).Check();
}

// The result tells whether a hook was there to call, not whether it succeeded: a hook that throws
// still gives true.
bool CallOnMessageHook(v8::Local<v8::Context> context,
                       bool internal,
                       const std::string& channel,
                       v8::Local<v8::Array> ports,
                       v8::Local<v8::Value> arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // TODO: a trace event around the call, once the engine records traces.
  v8::Local<v8::Value> hook;
  if (!context->Global()->GetPrivate(context, MessageHookKey(isolate)).ToLocal(&hook) ||
      !hook->IsObject()) {
    LOG(ERROR) << kNoMessageHookLog;
    return false;
  }
  // A hook that throws must not take the renderer down: it is the page's error, and later
  // messages still come. TODO: report it as the page's uncaught error (its error event and
  // console message), once the page engine takes errors from native callers.
  v8::TryCatch try_catch(isolate);
  CallScriptMethod(isolate, hook.As<v8::Object>(), kOnMessageMethod,
                   {v8::Boolean::New(isolate, internal), v8_helpers::StringToV8(isolate, channel),
                    ports, arguments});
  // Termination is left out, since it is no exception of the page's to report. Converting the
  // exception to text can itself fail and give a null pointer, hence the check before logging.
  if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
    v8::String::Utf8Value text(isolate, try_catch.Exception());
    LOG(WARNING) << kMessageHookThrewLog << (*text ? *text : "");
  }
  return true;
}

bool DeliverMessageToContext(v8::Local<v8::Context> context,
                             bool internal,
                             const std::string& channel,
                             const StructuredCloneMessage& arguments) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> value = DeserializeScriptValue(isolate, arguments);
  return CallOnMessageHook(context, internal, channel, v8::Array::New(isolate), value);
}

bool DeliverPortMessageToContext(v8::Local<v8::Context> context,
                                 const std::string& channel,
                                 TransferableMessage message) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> ports;
  // Ports must be entangled before the body is deserialized, which is given them. One that cannot
  // be entangled is left out, so the hook's array may be shorter than what was sent. Inside the
  // loop `channel` is a port descriptor; after it, the name is the message's channel again.
  for (ipc::MessagePortDescriptor& channel : message.TakePorts()) {
    v8::Local<v8::Object> port;
    if (content::EntangleMessagePortChannel(context, std::move(channel)).ToLocal(&port))
      ports.push_back(port);
  }
  v8::Local<v8::Value> body = DeserializeScriptValue(isolate, message.message, ports);
  // The hook takes a list of arguments, so the single body is wrapped: "hi" sent with one port on
  // "c" arrives as (false, "c", [port], ["hi"]).
  v8::Local<v8::Value> wrapped[] = {body};
  return CallOnMessageHook(context, false, channel,
                           v8::Array::New(isolate, ports.data(), ports.size()),
                           v8::Array::New(isolate, wrapped, 1));
}

}  // namespace brindlex
