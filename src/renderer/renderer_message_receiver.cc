/*
 * Connects one frame's message interface to the page's hook. Bind either parks a request or makes
 * it the current binding, depending on whether the document element exists, and
 * DidCreateDocumentElement sends a parked request through Bind again. Both message methods look up
 * the frame and context anew for each message and drop it when either is missing.
 */
#include "src/renderer/renderer_message_receiver.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "src/bindings/heap_snapshot.h"
#include "src/renderer/renderer_message_hook.h"

namespace brindlex {

RendererMessageReceiver::RendererMessageReceiver(content::RenderFrame* frame,
                                                 ContextChooser choose_context)
    : content::RenderFrameObserver(frame), choose_context_(choose_context) {
  // No task runner: the request binds at once, inside the frame's handling of it.
  frame->GetAssociatedInterfaceRegistry()->Add<MainToRendererIpc>(
      base::BindRepeating(&RendererMessageReceiver::Bind, weak_factory_.GetWeakPtr()));
}

RendererMessageReceiver::~RendererMessageReceiver() = default;

void RendererMessageReceiver::Bind(ipc::PendingAssociatedReceiver<MainToRendererIpc> pending) {
  if (!document_created_) {
    // A second early request replaces the first, so only the latest one is bound later.
    pending_receiver_ = std::move(pending);
    return;
  }
  // The old binding is let go before the validity check, so an invalid request still unbinds the
  // receiver.
  receiver_.reset();
  if (!pending.is_valid())
    return;
  receiver_.Bind(std::move(pending));
  receiver_.set_disconnect_handler(
      base::BindOnce(&RendererMessageReceiver::OnDisconnect, weak_factory_.GetWeakPtr()));
}

void RendererMessageReceiver::OnDisconnect() {
  receiver_.reset();
}

void RendererMessageReceiver::DidCreateDocumentElement() {
  // Set before Bind is called, which would otherwise park the request again.
  document_created_ = true;
  if (pending_receiver_.is_valid())
    Bind(std::move(pending_receiver_));
}

void RendererMessageReceiver::OnDestruct() {
  if (render_frame())
    render_frame()->GetAssociatedInterfaceRegistry()->Remove(MainToRendererIpc::Name_);
  // The object owns itself, so nothing may use a member after this line.
  delete this;
}

void RendererMessageReceiver::DeliverMessage(bool internal,
                                             const std::string& channel,
                                             StructuredCloneMessage arguments) {
  if (!render_frame())
    return;
  v8::HandleScope handle_scope(content::RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = choose_context_(render_frame());
  if (context.IsEmpty())
    return;
  DeliverMessageToContext(context, internal, channel, arguments);
}

void RendererMessageReceiver::DeliverPortMessage(const std::string& channel,
                                                 TransferableMessage message) {
  if (!render_frame())
    return;
  v8::HandleScope handle_scope(content::RenderThread::Get()->isolate());
  v8::Local<v8::Context> context = choose_context_(render_frame());
  if (context.IsEmpty())
    return;
  DeliverPortMessageToContext(context, channel, std::move(message));
}

void RendererMessageReceiver::TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) {
  if (!file.IsValid()) {
    LOG(ERROR) << kUnusableSnapshotFileLog;
    // The refusal is answered too, so the requester is not left waiting for a reply.
    std::move(callback).Run(false);
    return;
  }
  std::move(callback).Run(WriteHeapSnapshotToFile(content::RenderThread::Get()->isolate(), &file));
}

}  // namespace brindlex
