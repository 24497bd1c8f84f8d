// Dedicated workers: `new Worker(url, options)` in a page runs the script at `url` on a thread of
// the renderer with its own script engine instance, context and loop, under a global of its own
// (worker_global_script.h) that has the web interfaces which need no document.
//
// The page's side (the render thread) keeps a DedicatedWorkerHost per worker: it fetches the
// script through the frame's loaders in the main process (same-origin unless it is a data: URL,
// as the standard says; a refused or failed fetch fires error at the Worker object), starts the
// worker's thread with it, carries messages both ways as the engine's travelling form of values
// (structured clone, with ports and ArrayBuffers in the transfer list moving with them), hears
// the worker's uncaught errors and console messages, and ends the worker: terminate(), the
// worker's own close(), and the release of the page's context (a navigation, the frame's end).
// Ending a worker stops whatever script it runs, an endless loop too, and joins its thread.
//
// The worker's thread asks the render thread for what only it may do (the main process's
// fetches, the page's console); importScripts() waits for its fetch, and ending the worker ends
// the wait.
//
// Ownership: the process's table of hosts owns them, each until its worker ends. Threading: the
// functions here run on the render thread.
#ifndef ENGINE_RENDERER_DEDICATED_WORKER_H_
#define ENGINE_RENDERER_DEDICATED_WORKER_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// The slot of a page context's embedder data that holds the Worker script's function which hears
// its workers (worker_script.h).
inline constexpr int kWorkerEventSlot = RenderFrame::kFrameLinkSlot + 6;

// Installs Worker on the global of `context` (entered), a context of `link`'s document, over the
// events the DOM script answered in `dom_hooks`.
void InstallDedicatedWorkers(v8::Local<v8::Context> context,
                             RenderFrame::NativeLink* link,
                             v8::Local<v8::Object> dom_hooks);

// Ends every worker that the context of `link` started; for a context about to be released.
void TerminateDedicatedWorkersOf(RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_DEDICATED_WORKER_H_
