// RendererToMainHandler: the main process's end of one frame's RendererToMainIpc. It attributes
// every message of its connection to the frame it was made for and hands it, with the contents
// object of the frame's page, to the contents message dispatcher (contents_message_dispatcher.h),
// which emits it on that object. Made the first time the frame's renderer
// opens the interface, by the binder registered for the frame; it deletes itself when the
// connection is lost.
//
// A page without a contents object (or a process without a dispatcher) drops one-way messages and
// the ports they carry; its calls are answered at once with the error answer kContentsGoneError, so
// that a renderer blocked in a synchronous send is released instead of waiting for its connection
// to close.
//
// Ownership: owns itself. Threading: the main thread of the main process.
#ifndef SRC_BROWSER_RENDERER_TO_MAIN_HANDLER_H_
#define SRC_BROWSER_RENDERER_TO_MAIN_HANDLER_H_

#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents_observer.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "src/ipc/renderer_to_main_ipc.h"

namespace brindlex {

class ContentsObject;

class RendererToMainHandler final : public RendererToMainIpc, public content::PageContentsObserver {
 public:
  RendererToMainHandler(const RendererToMainHandler&) = delete;
  RendererToMainHandler& operator=(const RendererToMainHandler&) = delete;

  // RendererToMainIpc:
  void SendMessage(bool internal,
                   const std::string& channel,
                   StructuredCloneMessage arguments) override;
  void InvokeMessage(bool internal,
                     const std::string& channel,
                     StructuredCloneMessage arguments,
                     InvokeMessageCallback callback) override;
  void PostPortMessage(const std::string& channel, TransferableMessage message) override;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       StructuredCloneMessage arguments,
                       SendMessageSyncCallback callback) override;
  using RendererToMainIpc::SendMessageSync;
  void SendToEmbedder(const std::string& channel, StructuredCloneMessage arguments) override;

 private:
  friend RendererToMainHandler* RendererToMainHandlerCreate(
      content::FrameHost* frame,
      ipc::PendingAssociatedReceiver<RendererToMainIpc> receiver);

  explicit RendererToMainHandler(content::FrameHost* frame);
  ~RendererToMainHandler() override;

  // The page's contents object; null when the page or its object is gone, or when no dispatcher
  // is installed.
  ContentsObject* GetContentsObject() const;
  // The sending frame, or null once it is gone.
  content::FrameHost* GetSender() const;
  void OnDisconnect();

  const content::GlobalFrameId frame_id_;
  ipc::AssociatedReceiver<RendererToMainIpc> receiver_{this};
  base::WeakPtrFactory<RendererToMainHandler> weak_factory_{this};
};

// Whether `frame` gets the binder of RendererToMainIpc: its page's primary main frame does; a
// sub-frame does when the page's contents object allows sub-frames to message. The binder is the
// only check on the sender: every message of a connection is its frame's.
bool FrameMayOpenRendererToMainIpc(content::FrameHost& frame);

// Makes the handler of `frame` and binds it to `receiver`. An invalid `receiver` leaves it unbound
// and it deletes itself at once; the result is then null. Otherwise it is the new handler (owned
// by itself; for tests that call it directly).
RendererToMainHandler* RendererToMainHandlerCreate(
    content::FrameHost* frame,
    ipc::PendingAssociatedReceiver<RendererToMainIpc> receiver);

}  // namespace brindlex

#endif  // SRC_BROWSER_RENDERER_TO_MAIN_HANDLER_H_
