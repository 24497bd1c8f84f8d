// Launches the renderer child of a render process host: `brindlex --type=renderer` (the child
// command line of child_process_command_line.h) with one end of the host's channel inherited as a
// descriptor whose number kRendererChannelFdSwitch carries. The connection watches the channel
// and the child's exit on the UI thread.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_RENDER_PROCESS_LAUNCHER_H_
#define ENGINE_CONTENT_RENDER_PROCESS_LAUNCHER_H_

#include <memory>

#include "engine/content/render_process_host.h"

namespace content {

// Null when the child cannot be started (logged).
std::unique_ptr<RendererConnection> LaunchRendererProcess(RenderProcessHost* host,
                                                          RendererConnection::LostCallback lost);

}  // namespace content

#endif  // ENGINE_CONTENT_RENDER_PROCESS_LAUNCHER_H_
