/*
 * Connects the viewer's two interfaces to the guest behind a frame. The free binders look the
 * guest up through the frame's page and its delegate, then hand the receiver to the guest, which
 * keeps it in one of two sets.
 */
#include "engine/content/document_viewer_guest.h"

#include <utility>

#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"

namespace content {

DocumentViewerGuest::DocumentViewerGuest(PageContents* owner) : owner_(owner) {}

DocumentViewerGuest::~DocumentViewerGuest() = default;

// Adds to the set and replaces nothing, so several connections can be held at once.
void DocumentViewerGuest::BindHost(ipc::PendingReceiver<DocumentViewerGuestHost> receiver) {
  hosts_.Add(this, std::move(receiver));
}

void DocumentViewerGuest::BindBeforeUnloadControl(
    ipc::PendingReceiver<GuestBeforeUnloadControl> receiver) {
  before_unload_controls_.Add(this, std::move(receiver));
}

std::unique_ptr<PageContents> DocumentViewerGuest::CreateNewGuestWindow(
    const PageContents::CreateParams& params) {
  return nullptr;
}

base::WeakPtr<GuestDelegate> DocumentViewerGuest::GetGuestDelegateWeakPtr() {
  return weak_factory_.GetWeakPtr();
}

// A null frame, page or delegate each ends in null. The type name must be compared before the
// static_cast, which checks nothing itself: another kind of guest would be misread as this class.
DocumentViewerGuest* DocumentViewerGuestForFrame(FrameHost* frame) {
  PageContents* page = frame ? frame->GetPageContents() : nullptr;
  GuestDelegate* guest = page ? page->GetGuestDelegate() : nullptr;
  if (!guest || guest->GetGuestTypeName() != kDocumentViewerGuestTypeName)
    return nullptr;
  return static_cast<DocumentViewerGuest*>(guest);
}

void DocumentViewerGuestHostBind(FrameHost* frame,
                                 ipc::PendingReceiver<DocumentViewerGuestHost> receiver) {
  if (DocumentViewerGuest* guest = DocumentViewerGuestForFrame(frame))
    guest->BindHost(std::move(receiver));
}

void GuestBeforeUnloadControlBind(FrameHost* frame,
                                  ipc::PendingReceiver<GuestBeforeUnloadControl> receiver) {
  if (DocumentViewerGuest* guest = DocumentViewerGuestForFrame(frame))
    guest->BindBeforeUnloadControl(std::move(receiver));
}

}  // namespace content
