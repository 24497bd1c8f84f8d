#include "src/api/reply_channel_object.h"

#include <memory>
#include <utility>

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

bool ReplyChannelObject::Send(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!pending())
    return false;
  StructuredCloneMessage message;
  if (!SerializeScriptValue(isolate, value, &message))
    return false;
  std::move(answer_).Run(std::move(message));
  return true;
}

void ReplyChannelObject::SendError(std::string_view text) {
  AnswerWithError(std::move(answer_), text);
}

}  // namespace brindlex
