// ContentsMessageDispatcher: turns the messages of a page's frames into events on the page's
// contents object. The browser process core receives the messages (RendererToMainHandler); the
// script API layer, which knows events, reply channels and message ports, implements this and
// installs it once at start-up (SetContentsMessageDispatcher).
//
// `sender` is the sending frame, or null once it is gone. Each call's `answer` must be run once,
// by the dispatcher or by whoever it hands the call to, so that the page's invocation settles and
// a synchronous sender is released.
//
// Ownership: the installed dispatcher lives for the process. Threading: UI thread.
#ifndef SRC_BROWSER_CONTENTS_MESSAGE_DISPATCHER_H_
#define SRC_BROWSER_CONTENTS_MESSAGE_DISPATCHER_H_

#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "src/bindings/structured_clone_message.h"
#include "src/bindings/transferable_message.h"

namespace content {
class FrameHost;
}  // namespace content

namespace brindlex {

class ContentsObject;

// The key of an error answer's text: an error answer is the object {error: text}.
inline constexpr std::string_view kIpcErrorAnswerKey = "error";
static_assert(kIpcErrorAnswerKey.size() == 5);
// The error answer of a call that no contents object can take.
inline constexpr std::string_view kContentsGoneError = "The page's object is gone";
static_assert(kContentsGoneError.size() == 25);

using IpcAnswerCallback = base::OnceCallback<void(StructuredCloneMessage answer)>;

class ContentsMessageDispatcher {
 public:
  virtual ~ContentsMessageDispatcher() = default;

  virtual void ReceiveIpcMessage(ContentsObject* contents,
                                 content::FrameHost* sender,
                                 bool internal,
                                 const std::string& channel,
                                 StructuredCloneMessage arguments) = 0;
  virtual void ReceiveIpcInvoke(ContentsObject* contents,
                                content::FrameHost* sender,
                                bool internal,
                                const std::string& channel,
                                StructuredCloneMessage arguments,
                                IpcAnswerCallback answer) = 0;
  virtual void ReceiveIpcMessageSync(ContentsObject* contents,
                                     content::FrameHost* sender,
                                     bool internal,
                                     const std::string& channel,
                                     StructuredCloneMessage arguments,
                                     IpcAnswerCallback answer) = 0;
  virtual void ReceivePortMessage(ContentsObject* contents,
                                  content::FrameHost* sender,
                                  const std::string& channel,
                                  TransferableMessage message) = 0;
  virtual void ReceiveEmbedderMessage(ContentsObject* contents,
                                      content::FrameHost* sender,
                                      const std::string& channel,
                                      StructuredCloneMessage arguments) = 0;
};

// The installed dispatcher; null before SetContentsMessageDispatcher() (messages are then
// handled as for a page without contents object).
ContentsMessageDispatcher* GetContentsMessageDispatcher();
// Installs `dispatcher` (not owned; it must outlive every message), replacing the one before.
void SetContentsMessageDispatcher(ContentsMessageDispatcher* dispatcher);

// Answers `answer` with the error answer holding `text` (ASCII); needs no script context.
void AnswerWithError(IpcAnswerCallback answer, std::string_view text);

}  // namespace brindlex

#endif  // SRC_BROWSER_CONTENTS_MESSAGE_DISPATCHER_H_
