/*
 * Binds a frame's picture-in-picture connection to a service object that remembers the frame by
 * its id and that the connection itself owns.
 */
#include "engine/content/picture_in_picture_service.h"

#include <memory>
#include <utility>

#include "engine/content/frame_host.h"
#include "engine/ipc/self_owned_receiver.h"

namespace content {
namespace {

class FramePictureInPictureService : public PictureInPictureService {
 public:
  explicit FramePictureInPictureService(GlobalFrameId frame_id) : frame_id_(frame_id) {}
  GlobalFrameId frame_id() const { return frame_id_; }

 private:
  // By id, not pointer: the connection may outlive the frame host.
  const GlobalFrameId frame_id_;
};

}  // namespace

void PictureInPictureServiceBind(FrameHost* frame,
                                 ipc::PendingReceiver<PictureInPictureService> receiver) {
  // Returning here destroys `receiver` with the parameter, unbound.
  if (!frame)
    return;
  // Nothing here keeps a pointer to the service: it is deleted when its connection ends.
  ipc::MakeSelfOwnedReceiver<PictureInPictureService>(
      std::make_unique<FramePictureInPictureService>(frame->GetGlobalId()), std::move(receiver));
}

}  // namespace content
