// RendererMessageReceiver: the renderer's end of one frame's MainToRendererIpc: the main
// process's channel messages and port messages for the frame's page, which it hands to the page's
// message hook (renderer_message_hook.h) in the context that the renderer client chooses, and
// the main process's requests for a heap snapshot of the renderer.
//
// The main process may ask for the interface before the frame's document exists; the request then
// waits and is bound once the document element is created, so that messages sent meanwhile wait
// in the interface. A later request replaces the binding; the main process closing the interface
// resets it until it asks again.
//
// Ownership: made by the renderer client for each frame; owns itself and is deleted when the frame
// goes. Threading: the renderer's main thread.
#ifndef SRC_RENDERER_RENDERER_MESSAGE_RECEIVER_H_
#define SRC_RENDERER_RENDERER_MESSAGE_RECEIVER_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "engine/renderer/render_frame_observer.h"
#include "src/ipc/main_to_renderer_ipc.h"

namespace brindlex {

inline constexpr std::string_view kUnusableSnapshotFileLog =
    "The heap snapshot failed: no usable file";
static_assert(kUnusableSnapshotFileLog.size() == 40);

class RendererMessageReceiver final : public MainToRendererIpc,
                                      public content::RenderFrameObserver {
 public:
  // Which context of a frame the runtime's page-side scripts live in.
  using ContextChooser = v8::Local<v8::Context> (*)(content::RenderFrame* frame);

  RendererMessageReceiver(content::RenderFrame* frame, ContextChooser choose_context);
  RendererMessageReceiver(const RendererMessageReceiver&) = delete;
  RendererMessageReceiver& operator=(const RendererMessageReceiver&) = delete;

  // MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      StructuredCloneMessage arguments) override;
  void DeliverPortMessage(const std::string& channel, TransferableMessage message) override;
  void TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) override;

  // content::RenderFrameObserver:
  void OnDestruct() override;
  void DidCreateDocumentElement() override;

 private:
  ~RendererMessageReceiver() override;

  void Bind(ipc::PendingAssociatedReceiver<MainToRendererIpc> pending);
  void OnDisconnect();

  const ContextChooser choose_context_;
  bool document_created_ = false;
  ipc::PendingAssociatedReceiver<MainToRendererIpc> pending_receiver_;
  ipc::AssociatedReceiver<MainToRendererIpc> receiver_{this};
  base::WeakPtrFactory<RendererMessageReceiver> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_MESSAGE_RECEIVER_H_
