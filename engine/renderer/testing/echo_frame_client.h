// EchoFrameClient: a renderer client for tests of the frames' associated interfaces in real
// renderer children. Every frame serves EchoService to the main process (answers prefixed
// "renderer:"), and every main-world context gets a script function hostEcho(text) that asks
// the frame host's EchoService and hands the answer to the page's onHostEcho(answer), and
// processEcho(route, text, name) that asks the render process host's under `name` (an associated
// interface for route "associated", a host receiver otherwise) and hands the answer, or "closed",
// to onProcessEcho(answer).
//
// For tests of script worlds and style: every context of every world gets contextLog(), the
// frame's list of context notifications so far ("created 0", "released 999", …, joined by
// commas), draggableRegions() (the last regions the frame reported: "drag@0,0,100x30 …"),
// insertSheet(css, origin) and removeSheet(key) (the frame's inserted style sheets); and a document
// whose URL holds kPreloadWorldMarker gets isolated world kPreloadWorldId made while its main
// world is announced, as an embedder's preload would, running kPreloadWorldScript there.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_TESTING_ECHO_FRAME_CLIENT_H_
#define ENGINE_RENDERER_TESTING_ECHO_FRAME_CLIENT_H_

#include "engine/content/content_renderer_client.h"

namespace content {

inline constexpr char kPreloadWorldMarker[] = "preload";
inline constexpr int kPreloadWorldId = 999;
// Writes down, in the world's `seen`, the document's events as the world's listeners get them;
// and cancels every click.
inline constexpr char kPreloadWorldScript[] =
    "window.seen = [];"
    "document.addEventListener('DOMContentLoaded', () =>"
    "  seen.push('DOMContentLoaded ' + document.querySelectorAll('p').length));"
    "addEventListener('load', () => seen.push('load ' + document.readyState));"
    "document.addEventListener('click', (event) => {"
    "  seen.push('click ' + event.target.id); event.preventDefault(); });";

class EchoFrameClient : public ContentRendererClient {
 public:
  void RenderFrameCreated(RenderFrame* render_frame) override;
};

}  // namespace content

#endif  // ENGINE_RENDERER_TESTING_ECHO_FRAME_CLIENT_H_
