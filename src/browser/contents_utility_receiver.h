// ContentsUtilityReceiver: the main process's end of one frame's ContentsUtilityIpc. It hands
// what the frame reports (the first non-empty layout, draggable regions, a temporary zoom level,
// the question of the zoom level) to the contents object of the frame's page
// (contents_object.h). What changes the whole window (draggable regions, a temporary zoom level)
// is taken only from a live frame that speaks for its page (FrameSpeaksForPage: the primary main
// frame, or a sub-frame the page lets in); the rest is dropped. A page without a contents object
// drops the reports and answers a zoom question with the default level, since the renderer's
// synchronous call waits for it.
//
// One per frame that asks (ContentsUtilityReceiverBind, from the frame's interface binder). It
// remembers the frame by its global id, so that a report that arrives after the frame is gone
// still reaches the page (with no frame), and observes the page contents that held the frame, so
// that nothing is handed to a page that is gone.
//
// Ownership: the object owns itself and is destroyed when its end disconnects (or at once when
// the end it was given is not valid); nothing else keeps a pointer to it.
// Threading: UI thread: bound there, and its messages are handled there.
#ifndef SRC_BROWSER_CONTENTS_UTILITY_RECEIVER_H_
#define SRC_BROWSER_CONTENTS_UTILITY_RECEIVER_H_

#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents_observer.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "src/ipc/contents_utility_ipc.h"

namespace brindlex {

class ContentsUtilityReceiver : public ContentsUtilityIpc, public content::PageContentsObserver {
 public:
  ContentsUtilityReceiver(const ContentsUtilityReceiver&) = delete;
  ContentsUtilityReceiver& operator=(const ContentsUtilityReceiver&) = delete;
  ~ContentsUtilityReceiver() override;

  // ContentsUtilityIpc:
  void NotifyFirstNonEmptyLayout() override;
  void NotifyDraggableRegions(std::vector<DraggableRegion> regions) override;
  void SetTemporaryZoom(double level) override;
  void GetZoomLevel(GetZoomLevelCallback callback) override;
  using ContentsUtilityIpc::GetZoomLevel;

 private:
  friend void ContentsUtilityReceiverBind(
      content::FrameHost* frame,
      ipc::PendingAssociatedReceiver<ContentsUtilityIpc> pending);

  explicit ContentsUtilityReceiver(content::FrameHost* frame);
  // The reporting frame while it lives in the observed page and speaks for it; else null.
  content::FrameHost* FrameSpeakingForPage() const;
  // Ends the object when its end disconnects.
  void Disconnected();

  const content::GlobalFrameId frame_id_;
  ipc::AssociatedReceiver<ContentsUtilityIpc> receiver_{this};
  base::WeakPtrFactory<ContentsUtilityReceiver> weak_factory_{this};
};

// Makes the receiver of `frame`'s ContentsUtilityIpc and binds `pending` to it.
void ContentsUtilityReceiverBind(content::FrameHost* frame,
                                 ipc::PendingAssociatedReceiver<ContentsUtilityIpc> pending);

}  // namespace brindlex

#endif  // SRC_BROWSER_CONTENTS_UTILITY_RECEIVER_H_
