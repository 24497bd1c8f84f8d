/*
 * Turns two callbacks of a render frame into messages to the main process; each report binds its
 * own remote, sends one message and lets the remote go at the end of the scope.
 */
#include "src/renderer/frame_context_observer.h"

#include <utility>

#include "engine/renderer/render_frame.h"

namespace brindlex {

void BindContentsUtilityRemote(content::RenderFrame* frame,
                               ipc::AssociatedRemote<ContentsUtilityIpc>* remote) {
  frame->GetRemoteAssociatedInterfaces()->GetInterface(remote);
}

FrameContextObserver::FrameContextObserver(content::RenderFrame* frame)
    : content::RenderFrameObserver(frame) {}

FrameContextObserver::~FrameContextObserver() = default;

void FrameContextObserver::OnDestruct() {
  // Requires an object made with new and held by no other owner; no member may be touched after
  // this.
  delete this;
}

void FrameContextObserver::DidMeaningfulLayout(content::MeaningfulLayout layout) {
  if (layout != content::MeaningfulLayout::kVisuallyNonEmpty)
    return;
  ipc::AssociatedRemote<ContentsUtilityIpc> remote;
  BindContentsUtilityRemote(render_frame(), &remote);
  remote->NotifyFirstNonEmptyLayout();
}

void FrameContextObserver::DraggableRegionsChanged(
    const std::vector<content::DraggableRegionInfo>& regions) {
  // Without layout the page's coordinates are the window's.
  std::vector<DraggableRegion> reported;
  reported.reserve(regions.size());
  for (const content::DraggableRegionInfo& region : regions) {
    // Position and size, not two corners: a 100 by 30 region at (10, 5) is sent as 10, 5, 100, 30.
    reported.push_back(DraggableRegion{region.draggable, region.bounds.x(), region.bounds.y(),
                                       region.bounds.width(), region.bounds.height()});
  }
  ipc::AssociatedRemote<ContentsUtilityIpc> remote;
  BindContentsUtilityRemote(render_frame(), &remote);
  remote->NotifyDraggableRegions(std::move(reported));
}

}  // namespace brindlex
