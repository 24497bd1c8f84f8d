/*
 * Holds the installed dispatcher in one unsynchronized global pointer and builds error answers.
 */
#include "src/browser/contents_message_dispatcher.h"

#include <utility>

#include "src/bindings/structured_clone.h"

namespace brindlex {

namespace {

ContentsMessageDispatcher* g_dispatcher = nullptr;

}  // namespace

ContentsMessageDispatcher* GetContentsMessageDispatcher() {
  return g_dispatcher;
}

void SetContentsMessageDispatcher(ContentsMessageDispatcher* dispatcher) {
  g_dispatcher = dispatcher;
}

// A null `answer` is skipped; otherwise the move uses up the callback, which can run only once.
void AnswerWithError(IpcAnswerCallback answer, std::string_view text) {
  if (answer)
    std::move(answer).Run(MakeTextObjectMessage(kIpcErrorAnswerKey, text));
}

}  // namespace brindlex
