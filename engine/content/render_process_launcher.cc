#include "engine/content/render_process_launcher.h"

#include "engine/base/logging.h"

namespace content {

std::unique_ptr<RendererConnection> LaunchRendererProcess(RenderProcessHost* host,
                                                          RendererConnection::LostCallback lost) {
  // TODO: the renderer child process and its channel.
  LOG(ERROR) << "brindlex: renderer processes cannot be launched in this build yet";
  return nullptr;
}

}  // namespace content
