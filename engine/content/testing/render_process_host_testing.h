// Test hooks of the render process hosts: a renderer other than a launched child (an in-process
// one on a thread of its own, test_renderer.h), and the process table's reset.
//
// Threading: UI thread, while no host is live.
#ifndef ENGINE_CONTENT_TESTING_RENDER_PROCESS_HOST_TESTING_H_
#define ENGINE_CONTENT_TESTING_RENDER_PROCESS_HOST_TESTING_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/content/render_process_host.h"

namespace content {

using RendererConnectionFactory = base::RepeatingCallback<std::unique_ptr<RendererConnection>(
    RenderProcessHost* host,
    RendererConnection::LostCallback lost)>;

// Hosts launched from now on connect through `factory`; a null factory restores the launcher.
void SetRendererConnectionFactoryForTesting(RendererConnectionFactory factory);

// Destroys the hosts that the process table owns (GetOrCreateForSite).
void DestroyOwnedRenderProcessHostsForTesting();

}  // namespace content

#endif  // ENGINE_CONTENT_TESTING_RENDER_PROCESS_HOST_TESTING_H_
