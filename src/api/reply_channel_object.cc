/*
 * Wraps a one-shot answer callback in a script object and hangs that object on an event behind a
 * private key. Reading the event's accessor marks the channel taken. A successful send uses the
 * callback up, and the emptied callback is the only record that the answer was given.
 */
#include "src/api/reply_channel_object.h"

#include <memory>
#include <utility>

#include "engine/v8/converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/structured_clone.h"
#include "src/browser/contents_message_dispatcher.h"

namespace brindlex {

ReplyChannelObject::ReplyChannelObject(AnswerCallback answer) : answer_(std::move(answer)) {}

ReplyChannelObject::~ReplyChannelObject() {
  SendError(kReplyNeverSentError);
}

// static
std::pair<v8::Local<v8::Object>, ReplyChannelObject*> ReplyChannelObject::Create(
    v8::Isolate* isolate,
    AnswerCallback answer) {
  std::unique_ptr<ReplyChannelObject> object(new ReplyChannelObject(std::move(answer)));
  v8::Local<v8::Object> wrapper;
  // Without a wrapper the object dies here, and its destructor answers.
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  // From here the wrapper owns the object, so the raw pointer in the pair is good only while the
  // wrapper lives.
  return {wrapper, object.release()};
}

// static
v8::Local<v8::FunctionTemplate> ReplyChannelObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate);
}

// static
void ReplyChannelObject::BuildClassTemplate(v8::Isolate* isolate,
                                            v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kReplyChannelTypeName)
      .SetMethod(kReplyChannelSendMethod, &ReplyChannelObject::Send);
}

namespace {

// Where the event keeps the channel behind its accessor.
v8::Local<v8::Private> EventChannelKey(v8::Isolate* isolate) {
  // ForApi() returns the same private symbol for the same name throughout an isolate, so
  // DefineOnEvent() and the getter meet at one slot without sharing a handle.
  return v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, "brindlex.replyChannel"));
}

void GetEventChannel(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> wrapper;
  if (!info.Holder()
           ->GetPrivate(isolate->GetCurrentContext(), EventChannelKey(isolate))
           .ToLocal(&wrapper)) {
    return;
  }
  if (auto* channel = WrappedNativeObjectFromWrapper<ReplyChannelObject>(isolate, wrapper))
    channel->MarkTaken();
  info.GetReturnValue().Set(wrapper);
}

}  // namespace

// static
bool ReplyChannelObject::DefineOnEvent(v8::Local<v8::Context> context,
                                       v8::Local<v8::Object> event,
                                       std::string_view key,
                                       v8::Local<v8::Object> wrapper) {
  v8::Isolate* isolate = context->GetIsolate();
  // The slot is filled before the accessor exists, and a failure stops the chain, so a script
  // never finds an accessor with no channel behind it.
  return event->SetPrivate(context, EventChannelKey(isolate), wrapper).FromMaybe(false) &&
         event
             ->SetAccessor(context, v8_helpers::StringToSymbol(isolate, key), &GetEventChannel,
                           nullptr, v8::MaybeLocal<v8::Value>(), v8::DEFAULT, v8::ReadOnly)
             .FromMaybe(false);
}

bool ReplyChannelObject::Send(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!pending())
    return false;
  // Serialising comes before the callback is touched: after a failure the callback is still there,
  // and the listener can send another value.
  StructuredCloneMessage message;
  if (!SerializeScriptValue(isolate, value, &message))
    return false;
  // Running the moved callback leaves it empty, which turns pending() false for later sends.
  std::move(answer_).Run(std::move(message));
  return true;
}

void ReplyChannelObject::SendError(std::string_view text) {
  AnswerWithError(std::move(answer_), text);
}

}  // namespace brindlex
