#include "src/browser/contents_utility_receiver.h"

#include <utility>

#include "engine/base/callback.h"
#include "engine/content/page_contents.h"
#include "src/browser/contents_object.h"

namespace brindlex {

namespace {

// The engine's zoom levels are logarithmic: 0 shows the page at 100 %.
constexpr double kUnzoomedLevel = 0;

}  // namespace

ContentsUtilityReceiver::ContentsUtilityReceiver(content::FrameHost* frame)
    : frame_id_(frame->GetGlobalId()) {
  Observe(frame->GetPageContents());
}

ContentsUtilityReceiver::~ContentsUtilityReceiver() = default;

void ContentsUtilityReceiverBind(content::FrameHost* frame,
                                 ipc::PendingAssociatedReceiver<ContentsUtilityIpc> pending) {
  // An end that is not valid would never disconnect, and so never free the object.
  if (!pending.is_valid())
    return;
  auto* receiver = new ContentsUtilityReceiver(frame);
  receiver->receiver_.Bind(std::move(pending));
  receiver->receiver_.set_disconnect_handler(
      base::BindOnce(&ContentsUtilityReceiver::Disconnected, receiver->weak_factory_.GetWeakPtr()));
}

void ContentsUtilityReceiver::Disconnected() {
  delete this;
}

// ContentsUtilityIpc:

void ContentsUtilityReceiver::NotifyFirstNonEmptyLayout() {
  if (ContentsObject* contents_object = ContentsObjectFromPage(page_contents()))
    contents_object->EmitFirstLayout(content::FrameFromGlobalId(frame_id_));
}

void ContentsUtilityReceiver::NotifyDraggableRegions(std::vector<DraggableRegion> regions) {
  ContentsObject* contents_object = ContentsObjectFromPage(page_contents());
  content::FrameHost* frame = FrameSpeakingForPage();
  if (contents_object && frame)
    contents_object->UpdateDraggableRegions(frame, std::move(regions));
}

void ContentsUtilityReceiver::SetTemporaryZoom(double level) {
  ContentsObject* contents_object = ContentsObjectFromPage(page_contents());
  if (contents_object && FrameSpeakingForPage())
    contents_object->SetTemporaryZoom(level);
}

void ContentsUtilityReceiver::GetZoomLevel(GetZoomLevelCallback callback) {
  if (ContentsObject* contents_object = ContentsObjectFromPage(page_contents())) {
    contents_object->GetZoomLevel(std::move(callback));
    return;
  }
  // The renderer waits on the answer: a page without a contents object is at the default level.
  std::move(callback).Run(kUnzoomedLevel);
}

content::FrameHost* ContentsUtilityReceiver::FrameSpeakingForPage() const {
  content::FrameHost* frame = content::FrameFromGlobalId(frame_id_);
  // A frame that went, or one of another page now, has nothing of this page's to change.
  if (!frame || frame->GetPageContents() != page_contents() || !FrameSpeaksForPage(*frame))
    return nullptr;
  return frame;
}

}  // namespace brindlex
