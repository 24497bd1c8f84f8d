// GuestContentsDelegate: the delegate of one guest page (a page shown inside a frame of another,
// its embedder): it attaches the guest into the embedder's frame, makes the pages the guest opens,
// and makes the guest follow its embedder's zoom from the attachment on.
//
//   auto delegate = std::make_unique<GuestContentsDelegate>(embedder_page, guest_object);
//   params.guest_delegate = delegate->GetGuestDelegateWeakPtr();
//   ...
//   delegate->AttachGuestToFrame(embedder_page, frame_routing_id, std::move(guest_page));
//
// Ownership: the guest's contents object owns its delegate; the embedder page, its zoom
// controller and the guest object are not owned. Threading: UI thread.
#ifndef SRC_SERVICES_GUEST_CONTENTS_DELEGATE_H_
#define SRC_SERVICES_GUEST_CONTENTS_DELEGATE_H_

#include <memory>
#include <string_view>

#include "engine/base/weak_ptr.h"
#include "engine/content/guest_delegate.h"
#include "src/services/page_zoom_controller.h"

namespace content {
class FrameHost;
class PageContents;
}  // namespace content

namespace brindlex {

class ContentsObject;

// What the guest's contents object emits once it is attached into its embedder's frame.
inline constexpr std::string_view kDidAttachEvent = "did-attach";
static_assert(kDidAttachEvent.size() == 10);

class GuestContentsDelegate : public content::GuestDelegate, public PageZoomObserver {
 public:
  GuestContentsDelegate(content::PageContents* embedder, ContentsObject* guest_object);
  GuestContentsDelegate(const GuestContentsDelegate&) = delete;
  GuestContentsDelegate& operator=(const GuestContentsDelegate&) = delete;
  // Stops following the embedder's zoom.
  ~GuestContentsDelegate() override;

  // The live frame of `embedder` that has `frame_routing_id` in the process of the embedder's
  // main frame; null when there is none.
  static content::FrameHost* FindEmbedderFrame(content::PageContents* embedder,
                                               int frame_routing_id);

  // Attaches `guest_page` (the page that the guest object observes) into that frame of
  // `embedder`, which owns it from then on, follows the embedder's zoom, and emits
  // kDidAttachEvent on the guest object. Answers `guest_page` back, unattached, when
  // FindEmbedderFrame finds no frame.
  std::unique_ptr<content::PageContents> AttachGuestToFrame(
      content::PageContents* embedder,
      int frame_routing_id,
      std::unique_ptr<content::PageContents> guest_page);

  // Stops observing the embedder's zoom controller and forgets it.
  void StopFollowingEmbedderZoom();

  PageZoomController* embedder_zoom_controller() const { return embedder_zoom_controller_; }

  // content::GuestDelegate:
  content::PageContents* GetOwnerPageContents() override { return embedder_.get(); }
  std::unique_ptr<content::PageContents> CreateNewGuestWindow(
      const content::PageContents::CreateParams& params) override;
  base::WeakPtr<content::GuestDelegate> GetGuestDelegateWeakPtr() override;

  // PageZoomObserver:
  void OnZoomChanged(const ZoomChangeEvent& event) override;
  void OnZoomControllerGone(PageZoomController* controller) override;

 private:
  // The guest's own controller; null once its page went.
  PageZoomController* GuestZoomController() const;

  base::WeakPtr<content::PageContents> embedder_;
  PageZoomController* embedder_zoom_controller_ = nullptr;
  ContentsObject* const guest_object_;
  base::WeakPtr<content::PageContents> guest_page_;
  base::WeakPtrFactory<GuestContentsDelegate> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_SERVICES_GUEST_CONTENTS_DELEGATE_H_
