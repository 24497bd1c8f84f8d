// ReplyChannelObject: the script-visible holder of the one answer that a page's invocation or
// synchronous message waits for. The event of such a message carries it under
// kIpcEventReplyChannelKey; a listener answers with its kReplyChannelSendMethod(value).
//
// The call is answered exactly once: by the first send of a value that can be cloned (later
// sends answer false and send nothing), by SendError(), or, when the object is collected
// unanswered, with the error answer kReplyNeverSentError (contents_message_dispatcher.h).
//
// Ownership: owned by its script wrapper. Threading: the main thread of the main process.
#ifndef SRC_API_REPLY_CHANNEL_OBJECT_H_
#define SRC_API_REPLY_CHANNEL_OBJECT_H_

#include <v8.h>

#include <string_view>
#include <utility>

#include "engine/base/callback.h"
#include "src/bindings/structured_clone_message.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/contents_message_dispatcher.h"

namespace brindlex {

inline constexpr char kReplyChannelTypeName[] = "ReplyChannel";
inline constexpr std::string_view kReplyChannelSendMethod = "sendReply";
inline constexpr std::string_view kReplyNeverSentError = "Reply was never sent";
static_assert(kReplyNeverSentError.size() == 20 && kReplyNeverSentError.ends_with("sent"));

class ReplyChannelObject final : public WrappedNativeObject {
 public:
  using AnswerCallback = IpcAnswerCallback;

  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kReplyChannelTypeName};

  // A new pending object holding `answer` and its wrapper; {} (and `answer` answered with
  // kReplyNeverSentError) when no wrapper can be made. Needs an entered context.
  static std::pair<v8::Local<v8::Object>, ReplyChannelObject*> Create(v8::Isolate* isolate,
                                                                      AnswerCallback answer);

  // Answers kReplyNeverSentError when still pending.
  ~ReplyChannelObject() override;

  bool pending() const { return static_cast<bool>(answer_); }
  // Whether a script has read the channel from its event: one that no listener took can never be
  // answered, and is answered at once instead of when it is collected.
  bool taken() const { return taken_; }
  void MarkTaken() { taken_ = true; }

  // Defines the channel on `event` under `key` as a property that marks the channel taken when a
  // script reads it.
  static bool DefineOnEvent(v8::Local<v8::Context> context,
                            v8::Local<v8::Object> event,
                            std::string_view key,
                            v8::Local<v8::Object> wrapper);

  // The script method: true when `value` was sent. A value that cannot be cloned throws the
  // serialiser's error, answers false and leaves the object pending.
  bool Send(v8::Isolate* isolate, v8::Local<v8::Value> value);
  // Answers the error object with `text` (ASCII) when still pending; no script context needed.
  void SendError(std::string_view text);

 private:
  explicit ReplyChannelObject(AnswerCallback answer);

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  AnswerCallback answer_;
  bool taken_ = false;
};

}  // namespace brindlex

#endif  // SRC_API_REPLY_CHANNEL_OBJECT_H_
