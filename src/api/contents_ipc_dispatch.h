// What a page's channel messages become on its contents object: events emitted on the object's
// script object (ContentsObject::GetScriptObject) with the listeners' arguments
//
//   kIpcMessageEvent         (event, internal, channel, arguments)
//   kIpcInvokeEvent          (event with reply channel, internal, channel, arguments)
//   kIpcMessageSyncEvent     (event with reply channel, internal, channel, arguments)
//   kIpcPortMessageEvent     (event, false, channel, message, ports)
//   kIpcEmbedderMessageEvent (event, channel, arguments)
//
// The event object carries the sender's routing id (kIpcEventFrameIdKey) and render process id
// (kIpcEventProcessIdKey) while the sending frame lives, and, for the two calls, the
// ReplyChannelObject under kIpcEventReplyChannelKey.
//
// Every call is answered: by the listener through its reply channel, or with an error answer
// (contents_message_dispatcher.h) at once when the contents object has no script object
// (kContentsGoneError) or when no listener took the event (kNoListenerError), so a page that
// invokes or sends synchronously never waits on a message nobody will answer.
//
// Threading: the main thread of the main process, in its script engine instance; listeners run
// inside the script runtime's callback scope, so the microtasks they queue run when the emission
// returns.
#ifndef SRC_API_CONTENTS_IPC_DISPATCH_H_
#define SRC_API_CONTENTS_IPC_DISPATCH_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "src/api/reply_channel_object.h"
#include "src/bindings/structured_clone_message.h"
#include "src/bindings/transferable_message.h"
#include "src/browser/contents_message_dispatcher.h"

namespace content {
class FrameHost;
}  // namespace content

namespace brindlex {

class ContentsObject;

inline constexpr std::string_view kIpcMessageEvent = "page-message";
inline constexpr std::string_view kIpcInvokeEvent = "page-invoke";
inline constexpr std::string_view kIpcMessageSyncEvent = "page-message-sync";
inline constexpr std::string_view kIpcPortMessageEvent = "page-ports";
inline constexpr std::string_view kIpcEmbedderMessageEvent = "page-to-embedder";
static_assert(kIpcMessageEvent.size() == 12 && kIpcInvokeEvent.size() == 11);
static_assert(kIpcMessageSyncEvent.size() == 17 && kIpcPortMessageEvent.size() == 10);
static_assert(kIpcEmbedderMessageEvent.size() == 16);

inline constexpr std::string_view kIpcEventReplyChannelKey = "_replyChannel";
inline constexpr std::string_view kIpcEventFrameIdKey = "frameId";
inline constexpr std::string_view kIpcEventProcessIdKey = "processId";
static_assert(kIpcEventReplyChannelKey.size() == 13 && kIpcEventFrameIdKey.size() == 7);
static_assert(kIpcEventProcessIdKey.size() == 9);

inline constexpr std::string_view kNoListenerError = "No listener took the message";

// The dispatcher of the main process: the receive operations above, for every page.
class ScriptContentsMessageDispatcher final : public ContentsMessageDispatcher {
 public:
  void ReceiveIpcMessage(ContentsObject* contents,
                         content::FrameHost* sender,
                         bool internal,
                         const std::string& channel,
                         StructuredCloneMessage arguments) override;
  void ReceiveIpcInvoke(ContentsObject* contents,
                        content::FrameHost* sender,
                        bool internal,
                        const std::string& channel,
                        StructuredCloneMessage arguments,
                        IpcAnswerCallback answer) override;
  void ReceiveIpcMessageSync(ContentsObject* contents,
                             content::FrameHost* sender,
                             bool internal,
                             const std::string& channel,
                             StructuredCloneMessage arguments,
                             IpcAnswerCallback answer) override;
  void ReceivePortMessage(ContentsObject* contents,
                          content::FrameHost* sender,
                          const std::string& channel,
                          TransferableMessage message) override;
  void ReceiveEmbedderMessage(ContentsObject* contents,
                              content::FrameHost* sender,
                              const std::string& channel,
                              StructuredCloneMessage arguments) override;
};

// Installs the process's ScriptContentsMessageDispatcher. Once, in the main process, at start-up.
void RegisterContentsMessageDispatch();

// The event of one message; empty when the contents object has no script object (a given
// `answer` is then answered with kContentsGoneError). Needs a handle scope and an entered context.
v8::Local<v8::Object> CreateIpcEvent(v8::Isolate* isolate,
                                     ContentsObject* contents,
                                     content::FrameHost* sender,
                                     IpcAnswerCallback answer);

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_IPC_DISPATCH_H_
