// EchoFrameClient: a renderer client for tests of the frames' associated interfaces in real
// renderer children. Every frame serves EchoService to the main process (answers prefixed
// "renderer:"), and every main-world context gets a script function hostEcho(text) that asks
// the frame host's EchoService and hands the answer to the page's onHostEcho(answer).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_TESTING_ECHO_FRAME_CLIENT_H_
#define ENGINE_RENDERER_TESTING_ECHO_FRAME_CLIENT_H_

#include "engine/content/content_renderer_client.h"

namespace content {

class EchoFrameClient : public ContentRendererClient {
 public:
  void RenderFrameCreated(RenderFrame* render_frame) override;
};

}  // namespace content

#endif  // ENGINE_RENDERER_TESTING_ECHO_FRAME_CLIENT_H_
