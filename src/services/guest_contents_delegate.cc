/*
 * Moves a guest page into a frame of its embedder and then copies the embedder's zoom changes onto
 * the guest. Attaching stores weak pointers to both pages and registers this object with the
 * embedder's zoom controller, whose events then reach the guest's controller. That registration
 * ends when this object is destroyed, when another attachment replaces it, or when the controller
 * announces that it is going.
 */
#include "src/services/guest_contents_delegate.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_zoom.h"
#include "engine/content/render_process_host.h"
#include "src/browser/contents_object.h"

namespace brindlex {

GuestContentsDelegate::GuestContentsDelegate(content::PageContents* embedder,
                                             ContentsObject* guest_object)
    : embedder_(embedder ? embedder->GetWeakPtr() : nullptr), guest_object_(guest_object) {}

GuestContentsDelegate::~GuestContentsDelegate() {
  StopFollowingEmbedderZoom();
}

// static
content::FrameHost* GuestContentsDelegate::FindEmbedderFrame(content::PageContents* embedder,
                                                             int frame_routing_id) {
  content::FrameHost* main_frame = embedder ? embedder->GetPrimaryMainFrame() : nullptr;
  content::RenderProcessHost* process = main_frame ? main_frame->GetProcess() : nullptr;
  if (!process)
    return nullptr;
  content::FrameHost* frame = process->FindFrame(frame_routing_id);
  // The id names a frame of the embedder's process, not necessarily one of the embedder's own.
  if (!frame || frame->GetPageContents() != embedder || !frame->IsRenderFrameLive())
    return nullptr;
  return frame;
}

std::unique_ptr<content::PageContents> GuestContentsDelegate::AttachGuestToFrame(
    content::PageContents* embedder,
    int frame_routing_id,
    std::unique_ptr<content::PageContents> guest_page) {
  content::FrameHost* frame = FindEmbedderFrame(embedder, frame_routing_id);
  // Returns before any member changes, so after a failed lookup the caller still owns the page and
  // the earlier state holds.
  if (!frame || !guest_page)
    return guest_page;
  embedder_ = embedder->GetWeakPtr();
  // Must be taken before the move below empties guest_page; GuestZoomController() later finds the
  // guest through it.
  guest_page_ = guest_page->GetWeakPtr();
  embedder->AttachInnerPageContents(std::move(guest_page), frame);
  // Ends the registration of an earlier attachment, so this object is registered with at most one
  // controller.
  StopFollowingEmbedderZoom();
  embedder_zoom_controller_ = PageZoomController::GetOrCreateForPage(embedder);
  embedder_zoom_controller_->AddPageZoomObserver(this);
  if (PageZoomController* guest_zoom = GuestZoomController())
    guest_zoom->SetEmbedderZoomController(embedder_zoom_controller_);
  guest_object_->Emit(kDidAttachEvent);
  return nullptr;
}

void GuestContentsDelegate::StopFollowingEmbedderZoom() {
  // Null means not registered, so a repeated call does nothing, such as the destructor's after
  // OnZoomControllerGone().
  if (!embedder_zoom_controller_)
    return;
  embedder_zoom_controller_->RemovePageZoomObserver(this);
  embedder_zoom_controller_ = nullptr;
}

std::unique_ptr<content::PageContents> GuestContentsDelegate::CreateNewGuestWindow(
    const content::PageContents::CreateParams& params) {
  // TODO: the new page's view in the embedder's native view.
  return content::PageContents::Create(params);
}

base::WeakPtr<content::GuestDelegate> GuestContentsDelegate::GetGuestDelegateWeakPtr() {
  return weak_factory_.GetWeakPtr();
}

void GuestContentsDelegate::OnZoomChanged(const ZoomChangeEvent& event) {
  if (event.page != embedder_.get())
    return;
  PageZoomController* guest_zoom = GuestZoomController();
  if (!guest_zoom)
    return;
  if (event.temporary) {
    guest_zoom->SetTemporaryZoomLevel(event.new_level);
  } else {
    // An equal level ends the whole call, so the default factor below is left as it was. The
    // temporary branch makes no such comparison.
    if (content::ZoomValuesEqual(guest_zoom->GetPageZoomLevel(), event.new_level))
      return;
    guest_zoom->SetPageZoomLevel(event.new_level);
  }
  guest_zoom->SetDefaultZoomFactor(content::ZoomLevelToZoomFactor(event.new_level));
}

void GuestContentsDelegate::OnZoomControllerGone(PageZoomController* controller) {
  if (controller != embedder_zoom_controller_)
    return;
  PageZoomController* guest_zoom = GuestZoomController();
  // Clears the guest's link only while it names the departing controller; a link to another one
  // stays.
  if (guest_zoom && guest_zoom->embedder_controller() == controller)
    guest_zoom->SetEmbedderZoomController(nullptr);
  // This still calls RemovePageZoomObserver() on the departing controller, so the notification has
  // to come while that controller can take calls.
  StopFollowingEmbedderZoom();
}

PageZoomController* GuestContentsDelegate::GuestZoomController() const {
  return PageZoomController::FromPage(guest_page_.get());
}

}  // namespace brindlex
