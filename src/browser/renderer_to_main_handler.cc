/*
 * Forwards what arrives on one frame's connection to the process's message dispatcher, together
 * with the page's contents object and the sending frame. The frame is kept as a global id and
 * looked up for each message, so a destroyed frame gives null and not a dangling pointer.
 * GetContentsObject is the gate for every message method: when it gives null, the dispatcher is
 * not called, one-way messages are dropped and calls are answered with an error. Handlers live on
 * the heap and are deleted when their connection closes.
 */
#include "src/browser/renderer_to_main_handler.h"

#include <utility>

#include "engine/content/page_contents.h"
#include "src/browser/contents_message_dispatcher.h"
#include "src/browser/contents_object.h"

namespace brindlex {

RendererToMainHandler::RendererToMainHandler(content::FrameHost* frame)
    : frame_id_(frame->GetGlobalId()) {
  // Observing the page is what gives GetContentsObject its page_contents().
  Observe(frame->GetPageContents());
}

RendererToMainHandler::~RendererToMainHandler() = default;

ContentsObject* RendererToMainHandler::GetContentsObject() const {
  // The dispatcher is checked here on behalf of the callers: a non-null result means one is
  // installed, so they use it without a check of their own.
  if (!GetContentsMessageDispatcher())
    return nullptr;
  return ContentsObjectFromPage(page_contents());
}

// Can be null while the page and its contents object live on; the message methods pass that null
// to the dispatcher.
content::FrameHost* RendererToMainHandler::GetSender() const {
  return content::FrameFromGlobalId(frame_id_);
}

void RendererToMainHandler::OnDisconnect() {
  // The receiver is a member and goes with the object, so nothing may touch the handler after
  // this.
  delete this;
}

void RendererToMainHandler::SendMessage(bool internal,
                                        const std::string& channel,
                                        StructuredCloneMessage arguments) {
  if (ContentsObject* contents = GetContentsObject()) {
    GetContentsMessageDispatcher()->ReceiveIpcMessage(contents, GetSender(), internal, channel,
                                                      std::move(arguments));
  }
}

void RendererToMainHandler::InvokeMessage(bool internal,
                                          const std::string& channel,
                                          StructuredCloneMessage arguments,
                                          InvokeMessageCallback callback) {
  ContentsObject* contents = GetContentsObject();
  // The callback goes exactly one way, either to the error answer here or to the dispatcher, which
  // then has to answer it.
  if (!contents)
    return AnswerWithError(std::move(callback), kContentsGoneError);
  GetContentsMessageDispatcher()->ReceiveIpcInvoke(contents, GetSender(), internal, channel,
                                                   std::move(arguments), std::move(callback));
}

void RendererToMainHandler::PostPortMessage(const std::string& channel,
                                            TransferableMessage message) {
  // Without a contents object the message and its ports' pipes go: the far ends see them close.
  if (ContentsObject* contents = GetContentsObject())
    GetContentsMessageDispatcher()->ReceivePortMessage(contents, GetSender(), channel,
                                                       std::move(message));
}

void RendererToMainHandler::SendMessageSync(bool internal,
                                            const std::string& channel,
                                            StructuredCloneMessage arguments,
                                            SendMessageSyncCallback callback) {
  ContentsObject* contents = GetContentsObject();
  if (!contents)
    return AnswerWithError(std::move(callback), kContentsGoneError);
  GetContentsMessageDispatcher()->ReceiveIpcMessageSync(contents, GetSender(), internal, channel,
                                                        std::move(arguments), std::move(callback));
}

void RendererToMainHandler::SendToEmbedder(const std::string& channel,
                                           StructuredCloneMessage arguments) {
  if (ContentsObject* contents = GetContentsObject())
    GetContentsMessageDispatcher()->ReceiveEmbedderMessage(contents, GetSender(), channel,
                                                           std::move(arguments));
}

bool FrameMayOpenRendererToMainIpc(content::FrameHost& frame) {
  return FrameSpeaksForPage(frame);
}

RendererToMainHandler* RendererToMainHandlerCreate(
    content::FrameHost* frame,
    ipc::PendingAssociatedReceiver<RendererToMainIpc> receiver) {
  // Checked before the handler is made, so an invalid receiver allocates nothing.
  if (!receiver.is_valid())
    return nullptr;
  auto* handler = new RendererToMainHandler(frame);
  handler->receiver_.Bind(std::move(receiver));
  // Set after binding, since it concerns the bound connection. The weak pointer turns a notice
  // that comes after the handler's deletion into nothing.
  handler->receiver_.set_disconnect_handler(
      base::BindOnce(&RendererToMainHandler::OnDisconnect, handler->weak_factory_.GetWeakPtr()));
  return handler;
}

}  // namespace brindlex
