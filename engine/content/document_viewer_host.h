// DocumentViewerHost: what a frame that shows a document in the built-in document viewer tells
// the main process about it (selection changes, save requests), on the frame's channel. TODO: its
// methods, with the viewer's renderer side; until then the host keeps the connection and refuses
// every message.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_DOCUMENT_VIEWER_HOST_H_
#define ENGINE_CONTENT_DOCUMENT_VIEWER_HOST_H_

#include "engine/ipc/methodless_interface.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

class FrameHost;

class DocumentViewerHost : public ipc::MethodlessInterface<DocumentViewerHost> {
 public:
  static constexpr char Name_[] = "brindlex.engine.DocumentViewerHost";
};

// A host for `frame`, living as long as the connection; a null frame lets the receiver go.
void DocumentViewerHostBind(FrameHost* frame,
                            ipc::PendingAssociatedReceiver<DocumentViewerHost> receiver);

}  // namespace content

#endif  // ENGINE_CONTENT_DOCUMENT_VIEWER_HOST_H_
