/*
 * Gives the receiver of a non-null frame a host object of its own, which remembers the frame by id
 * and is owned by the connection.
 */
#include "engine/content/document_viewer_host.h"

#include <memory>
#include <utility>

#include "engine/content/frame_host.h"
#include "engine/ipc/self_owned_receiver.h"

namespace content {
namespace {

class FrameDocumentViewerHost : public DocumentViewerHost {
 public:
  explicit FrameDocumentViewerHost(GlobalFrameId frame_id) : frame_id_(frame_id) {}
  GlobalFrameId frame_id() const { return frame_id_; }

 private:
  // By id, not pointer: the connection may outlive the frame host.
  const GlobalFrameId frame_id_;
};

}  // namespace

void DocumentViewerHostBind(FrameHost* frame,
                            ipc::PendingAssociatedReceiver<DocumentViewerHost> receiver) {
  if (!frame)
    return;
  // Nothing here keeps a pointer to the host: it is deleted when its pipe disconnects.
  ipc::MakeSelfOwnedAssociatedReceiver<DocumentViewerHost>(
      std::make_unique<FrameDocumentViewerHost>(frame->GetGlobalId()), std::move(receiver));
}

}  // namespace content
