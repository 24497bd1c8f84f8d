// PictureInPictureService: a frame's requests to show one of its videos in a picture-in-picture
// window and to follow that session, served per frame. TODO: its methods, with the page's video
// players; a session then runs through a PictureInPictureWindowController of the frame's page.
// Until then the service keeps the connection and refuses every message.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_PICTURE_IN_PICTURE_SERVICE_H_
#define ENGINE_CONTENT_PICTURE_IN_PICTURE_SERVICE_H_

#include "engine/ipc/methodless_interface.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

class FrameHost;

class PictureInPictureService : public ipc::MethodlessInterface<PictureInPictureService> {
 public:
  static constexpr char Name_[] = "brindlex.engine.PictureInPictureService";
};

// A service for `frame`, living as long as the connection; a null frame lets the receiver go.
void PictureInPictureServiceBind(FrameHost* frame,
                                 ipc::PendingReceiver<PictureInPictureService> receiver);

}  // namespace content

#endif  // ENGINE_CONTENT_PICTURE_IN_PICTURE_SERVICE_H_
