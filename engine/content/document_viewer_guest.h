// DocumentViewerGuest: the guest page in which the built-in document viewer shows a document
// inside the page that embeds it. Its renderer speaks two interfaces to it on pipes of their own:
// DocumentViewerGuestHost (the stream of the document it shows, its zoom and its title) and
// GuestBeforeUnloadControl (whether closing the embedder waits for the viewer). TODO: the methods
// of both, with the viewer's renderer side; until then the guest keeps each connection and refuses
// every message.
//
// The frame binders of both interfaces (DocumentViewerGuestHostBind, GuestBeforeUnloadControlBind)
// serve only frames whose page is a guest of this kind; any other receiver is let go, closing the
// pipe, so no other page can claim to be the viewer.
//
// Ownership: whoever makes the guest page owns its delegate, which outlives the guest's
// connections (they close with it). Threading: UI thread.
#ifndef ENGINE_CONTENT_DOCUMENT_VIEWER_GUEST_H_
#define ENGINE_CONTENT_DOCUMENT_VIEWER_GUEST_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/guest_delegate.h"
#include "engine/ipc/methodless_interface.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver_set.h"

namespace content {

class FrameHost;
class PageContents;

inline constexpr std::string_view kDocumentViewerGuestTypeName = "DocumentViewerGuest";

class DocumentViewerGuestHost : public ipc::MethodlessInterface<DocumentViewerGuestHost> {
 public:
  static constexpr char Name_[] = "brindlex.engine.DocumentViewerGuestHost";
};

class GuestBeforeUnloadControl : public ipc::MethodlessInterface<GuestBeforeUnloadControl> {
 public:
  static constexpr char Name_[] = "brindlex.engine.GuestBeforeUnloadControl";
};

class DocumentViewerGuest : public GuestDelegate,
                            public DocumentViewerGuestHost,
                            public GuestBeforeUnloadControl {
 public:
  // `owner`: the page that embeds the viewer; it outlives the guest.
  explicit DocumentViewerGuest(PageContents* owner);
  DocumentViewerGuest(const DocumentViewerGuest&) = delete;
  DocumentViewerGuest& operator=(const DocumentViewerGuest&) = delete;
  ~DocumentViewerGuest() override;

  void BindHost(ipc::PendingReceiver<DocumentViewerGuestHost> receiver);
  void BindBeforeUnloadControl(ipc::PendingReceiver<GuestBeforeUnloadControl> receiver);
  size_t host_receiver_count() const { return hosts_.size(); }
  size_t before_unload_receiver_count() const { return before_unload_controls_.size(); }

  // GuestDelegate:
  PageContents* GetOwnerPageContents() override { return owner_; }
  // The viewer opens no windows of its own.
  std::unique_ptr<PageContents> CreateNewGuestWindow(
      const PageContents::CreateParams& params) override;
  base::WeakPtr<GuestDelegate> GetGuestDelegateWeakPtr() override;
  std::string_view GetGuestTypeName() const override { return kDocumentViewerGuestTypeName; }

 private:
  PageContents* const owner_;
  ipc::ReceiverSet<DocumentViewerGuestHost> hosts_;
  ipc::ReceiverSet<GuestBeforeUnloadControl> before_unload_controls_;
  base::WeakPtrFactory<GuestDelegate> weak_factory_{this};
};

// The frame binders: the guest of `frame`'s page when it is a document viewer's guest, else
// none, and the receiver is let go.
DocumentViewerGuest* DocumentViewerGuestForFrame(FrameHost* frame);
void DocumentViewerGuestHostBind(FrameHost* frame,
                                 ipc::PendingReceiver<DocumentViewerGuestHost> receiver);
void GuestBeforeUnloadControlBind(FrameHost* frame,
                                  ipc::PendingReceiver<GuestBeforeUnloadControl> receiver);

}  // namespace content

#endif  // ENGINE_CONTENT_DOCUMENT_VIEWER_GUEST_H_
