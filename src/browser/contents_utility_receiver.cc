#include "src/browser/contents_utility_receiver.h"

#include <utility>

#include "engine/base/callback.h"
#include "src/browser/contents_object.h"

namespace brindlex {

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
  if (ContentsObject* contents_object = ContentsObjectFromPage(page_contents()))
    contents_object->UpdateDraggableRegions(std::move(regions));
}

void ContentsUtilityReceiver::SetTemporaryZoom(double level) {
  if (ContentsObject* contents_object = ContentsObjectFromPage(page_contents()))
    contents_object->SetTemporaryZoom(level);
}

void ContentsUtilityReceiver::GetZoomLevel(GetZoomLevelCallback callback) {
  if (ContentsObject* contents_object = ContentsObjectFromPage(page_contents()))
    contents_object->GetZoomLevel(std::move(callback));
  // Otherwise the callback goes unrun: the question stays unanswered.
}

}  // namespace brindlex
