// The script side of dedicated workers in a page: Worker, an EventTarget whose postMessage(),
// terminate() and event handler attributes (onmessage, onmessageerror, onerror) reach the
// worker through the natives of dedicated_worker.h, and which hears the worker's messages and
// errors through the function it registers there.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WORKER_SCRIPT_H_
#define ENGINE_RENDERER_WORKER_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, events), called with the page's
// global as `this`.
extern const char kWorkerScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_WORKER_SCRIPT_H_
