/*
 * Turns each message from a page into one synchronous emit call on the contents object's script
 * object. The receive methods find the entered isolate, open a handle scope, build the event with
 * MakeIpcEvent and pass it with the listeners' arguments to EmitWithEvent. For a call, the answer
 * callback moves along the same path: it is used up by an error if the event cannot be built for
 * want of a script object, and otherwise ends in a reply channel on the event, which EmitWithEvent
 * checks once the listeners have run.
 */
#include "src/api/contents_ipc_dispatch.h"

#include <utility>
#include <vector>

#include "engine/base/trace_event.h"
#include "engine/content/frame_host.h"
#include "engine/v8/converter.h"
#include "src/api/message_port_object.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/script_event.h"
#include "src/bindings/structured_clone.h"
#include "src/browser/contents_object.h"

namespace brindlex {

namespace {

// The runtime's trace category, which spans the main process's work on each channel message.
constexpr char kMessagesTraceCategory[] = "brindlex";

// The event and, for a call, its reply channel, which the emission keeps alive.
struct IpcEvent {
  v8::Local<v8::Object> event;
  // Null for a plain message. The pointer does not own the channel: its wrapper, held by the
  // event's property and by a handle in the caller's scope, is what keeps it valid, so it must not
  // be used after that scope closes.
  ReplyChannelObject* reply_channel = nullptr;
};

bool SetProperty(v8::Local<v8::Context> context,
                 v8::Local<v8::Object> object,
                 std::string_view key,
                 v8::Local<v8::Value> value) {
  // A Set that throws gives an empty Maybe, which becomes false here.
  return object->Set(context, v8_helpers::StringToV8(context->GetIsolate(), key), value)
      .FromMaybe(false);
}

// Opens no handle scope of its own, so the handles it makes live in the caller's. An empty event
// tells the caller to stop; where the script object is missing, the answer has been given by then
// and must not be given again.
IpcEvent MakeIpcEvent(v8::Isolate* isolate,
                      ContentsObject* contents,
                      content::FrameHost* sender,
                      IpcAnswerCallback answer) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Tested before anything is created, while the callback is still in hand to carry the error.
  if (contents->GetScriptObject(isolate).IsEmpty()) {
    AnswerWithError(std::move(answer), kContentsGoneError);
    return {};
  }
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty()) {
    AnswerWithError(std::move(answer), kContentsGoneError);
    return {};
  }
  IpcEvent result{event.wrapper};
  // An empty callback marks a message that expects no reply; its event gets no reply channel key
  // at all.
  if (answer) {
    // The callback moves into the channel here, so from now on an answer or error has to go
    // through the channel.
    auto [wrapper, reply_channel] = ReplyChannelObject::Create(isolate, std::move(answer));
    if (!reply_channel)
      return {};
    ReplyChannelObject::DefineOnEvent(context, event.wrapper, kIpcEventReplyChannelKey, wrapper);
    result.reply_channel = reply_channel;
  }
  // The sending frame may be gone by now. Both keys are then left off, so a listener reads
  // undefined instead of an id that could be mistaken for a real frame.
  if (sender) {
    SetProperty(context, event.wrapper, kIpcEventFrameIdKey,
                v8::Integer::New(isolate, sender->GetRoutingID()));
    SetProperty(context, event.wrapper, kIpcEventProcessIdKey,
                v8::Integer::New(isolate, sender->GetGlobalId().process_id));
  }
  return result;
}

// Emits `name` with the event and then `arguments`; a call that no listener took is answered at
// once instead of when its reply channel is collected.
void EmitWithEvent(v8::Isolate* isolate,
                   ContentsObject* contents,
                   std::string_view name,
                   const IpcEvent& event,
                   std::vector<v8::Local<v8::Value>> arguments) {
  // Asked for again, because building the event and deserializing the arguments came after the
  // check in MakeIpcEvent.
  v8::Local<v8::Object> target = contents->GetScriptObject(isolate);
  if (target.IsEmpty()) {
    if (event.reply_channel)
      event.reply_channel->SendError(kContentsGoneError);
    return;
  }
  // The emit method wants the event name first and the event second. A message on channel "save"
  // thus becomes emit("page-message", event, false, "save", arguments).
  arguments.insert(arguments.begin(), {v8_helpers::StringToV8(isolate, name), event.event});
  // The listeners have run by the time this returns, which is why taken() can be judged right
  // after it. A listener that took the channel may still answer later, and no error is sent for it
  // here.
  v8::Local<v8::Value> had_listeners =
      CallScriptMethod(isolate, target, kEmitMethodName, std::move(arguments));
  // A call that no listener took (or whose listeners did not even look at its reply channel)
  // can never be answered: a synchronous sender must not wait for the channel's collection.
  if (event.reply_channel && (!had_listeners->IsTrue() || !event.reply_channel->taken()))
    event.reply_channel->SendError(kNoListenerError);
}

// The main process keeps its context entered from start-up; without one nothing can be emitted.
v8::Isolate* MainIsolateWithContext() {
  v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
  // MakeIpcEvent uses the isolate's current context, so an isolate with no context entered is
  // treated like none.
  if (!isolate || !isolate->InContext())
    return nullptr;
  return isolate;
}

void EmitChannelMessage(ContentsObject* contents,
                        std::string_view name,
                        content::FrameHost* sender,
                        bool internal,
                        const std::string& channel,
                        StructuredCloneMessage arguments,
                        IpcAnswerCallback answer) {
  // TODO: a trace event spanning the emission, with the channel, once the engine records traces.
  v8::Isolate* isolate = MainIsolateWithContext();
  if (!isolate) {
    AnswerWithError(std::move(answer), kContentsGoneError);
    return;
  }
  v8::HandleScope handle_scope(isolate);
  // Built before the arguments are deserialized, so that work is skipped when there is no object
  // to emit on.
  IpcEvent event = MakeIpcEvent(isolate, contents, sender, std::move(answer));
  if (event.event.IsEmpty())
    return;
  EmitWithEvent(isolate, contents, name, event,
                {v8::Boolean::New(isolate, internal), v8_helpers::StringToV8(isolate, channel),
                 DeserializeScriptValue(isolate, arguments)});
}

}  // namespace

// Hands back the event alone; a caller reaches the reply channel through the event's property.
v8::Local<v8::Object> CreateIpcEvent(v8::Isolate* isolate,
                                     ContentsObject* contents,
                                     content::FrameHost* sender,
                                     IpcAnswerCallback answer) {
  return MakeIpcEvent(isolate, contents, sender, std::move(answer)).event;
}

// Passes an empty answer, so no reply channel is made, and a message without listeners is dropped
// with no error to the page.
void ScriptContentsMessageDispatcher::ReceiveIpcMessage(ContentsObject* contents,
                                                        content::FrameHost* sender,
                                                        bool internal,
                                                        const std::string& channel,
                                                        StructuredCloneMessage arguments) {
  TRACE_EVENT1(kMessagesTraceCategory, "ContentsMessages::ReceiveIpcMessage", "channel", channel);
  EmitChannelMessage(contents, kIpcMessageEvent, sender, internal, channel, std::move(arguments),
                     {});
}

void ScriptContentsMessageDispatcher::ReceiveIpcInvoke(ContentsObject* contents,
                                                       content::FrameHost* sender,
                                                       bool internal,
                                                       const std::string& channel,
                                                       StructuredCloneMessage arguments,
                                                       IpcAnswerCallback answer) {
  TRACE_EVENT1(kMessagesTraceCategory, "ContentsMessages::ReceiveIpcInvoke", "channel", channel);
  EmitChannelMessage(contents, kIpcInvokeEvent, sender, internal, channel, std::move(arguments),
                     std::move(answer));
}

// Takes the same path as ReceiveIpcInvoke; the event name is what tells listeners that the page is
// blocked waiting.
void ScriptContentsMessageDispatcher::ReceiveIpcMessageSync(ContentsObject* contents,
                                                            content::FrameHost* sender,
                                                            bool internal,
                                                            const std::string& channel,
                                                            StructuredCloneMessage arguments,
                                                            IpcAnswerCallback answer) {
  TRACE_EVENT1(kMessagesTraceCategory, "ContentsMessages::ReceiveIpcMessageSync", "channel",
               channel);
  EmitChannelMessage(contents, kIpcMessageSyncEvent, sender, internal, channel,
                     std::move(arguments), std::move(answer));
}

// Does not go through EmitChannelMessage, because the ports have to be turned into script objects
// before the message can be read.
void ScriptContentsMessageDispatcher::ReceivePortMessage(ContentsObject* contents,
                                                         content::FrameHost* sender,
                                                         const std::string& channel,
                                                         TransferableMessage message) {
  v8::Isolate* isolate = MainIsolateWithContext();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  std::vector<v8::Local<v8::Value>> ports;
  // TakePorts empties only the port list; the serialized body stays in the message for the next
  // step, which is given these wrappers to go with it.
  for (auto& [wrapper, port] : EntanglePorts(isolate, message.TakePorts()))
    ports.push_back(wrapper);
  v8::Local<v8::Value> value = DeserializeScriptValue(isolate, message.message, ports);
  IpcEvent event = MakeIpcEvent(isolate, contents, sender, {});
  if (event.event.IsEmpty())
    return;
  // Port messages carry no internal flag, so false fills that place and keeps the channel third,
  // after the event. With no ports the last argument is an empty array, not undefined.
  EmitWithEvent(isolate, contents, kIpcPortMessageEvent, event,
                {v8::False(isolate), v8_helpers::StringToV8(isolate, channel), value,
                 v8::Array::New(isolate, ports.data(), ports.size())});
}

// Emits without the internal flag, so here the channel directly follows the event;
// EmitChannelMessage would put the flag between them.
void ScriptContentsMessageDispatcher::ReceiveEmbedderMessage(ContentsObject* contents,
                                                             content::FrameHost* sender,
                                                             const std::string& channel,
                                                             StructuredCloneMessage arguments) {
  TRACE_EVENT1(kMessagesTraceCategory, "ContentsMessages::ReceiveEmbedderMessage", "channel",
               channel);
  v8::Isolate* isolate = MainIsolateWithContext();
  if (!isolate)
    return;
  v8::HandleScope handle_scope(isolate);
  IpcEvent event = MakeIpcEvent(isolate, contents, sender, {});
  if (event.event.IsEmpty())
    return;
  EmitWithEvent(
      isolate, contents, kIpcEmbedderMessageEvent, event,
      {v8_helpers::StringToV8(isolate, channel), DeserializeScriptValue(isolate, arguments)});
}

void RegisterContentsMessageDispatch() {
  // A function-local static, because the setter is given its address and messages arrive long
  // after this returns. It has no fields, so one instance can serve every page.
  static ScriptContentsMessageDispatcher dispatcher;
  SetContentsMessageDispatcher(&dispatcher);
}

}  // namespace brindlex
