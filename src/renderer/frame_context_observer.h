// FrameContextObserver: one per frame of the renderer, made by the renderer client as the frame
// is created. It reports two layout facts of the frame's documents to the main process over
// ContentsUtilityIpc (src/ipc/contents_utility_ipc.h), where the page's contents object turns
// them into its events (src/browser/contents_utility_receiver.h):
// - the first visually non-empty layout of each document (the contents object's ready-to-show);
//   the later milestones (parsing finished, loading finished) send nothing;
// - the document's draggable regions each time the engine finds them changed, an empty list too.
// Each report binds a fresh remote through the frame's associated interfaces, so that it keeps
// its order with the frame's other messages, and drops it once sent.
//
// TODO: the script-context notices of the full and compact clients (which world's context the
// client hears of, delayed for a window opened by another page) move here from the client base.
//
// Ownership: owns itself; deleted when its frame goes. Threading: the render thread.
#ifndef SRC_RENDERER_FRAME_CONTEXT_OBSERVER_H_
#define SRC_RENDERER_FRAME_CONTEXT_OBSERVER_H_

#include <vector>

#include "engine/ipc/remote.h"
#include "engine/renderer/render_frame_observer.h"
#include "src/ipc/contents_utility_ipc.h"

namespace brindlex {

// Binds `remote` to `frame`'s ContentsUtilityIpc, through its associated interfaces: what is sent
// on it keeps its order with the frame's other messages, also once the remote is dropped.
void BindContentsUtilityRemote(content::RenderFrame* frame,
                               ipc::AssociatedRemote<ContentsUtilityIpc>* remote);

class FrameContextObserver final : public content::RenderFrameObserver {
 public:
  explicit FrameContextObserver(content::RenderFrame* frame);
  FrameContextObserver(const FrameContextObserver&) = delete;
  FrameContextObserver& operator=(const FrameContextObserver&) = delete;
  ~FrameContextObserver() override;

  // content::RenderFrameObserver:
  void OnDestruct() override;
  void DidMeaningfulLayout(content::MeaningfulLayout layout) override;
  void DraggableRegionsChanged(const std::vector<content::DraggableRegionInfo>& regions) override;
};

}  // namespace brindlex

#endif  // SRC_RENDERER_FRAME_CONTEXT_OBSERVER_H_
