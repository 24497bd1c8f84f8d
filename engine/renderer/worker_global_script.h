// The script side of a dedicated worker's global (DedicatedWorkerGlobalScope): self, name,
// location and navigator, postMessage() and close(), importScripts(), the event handler
// attributes, console, timers and queueMicrotask, over the events of the event script
// (event_script.h) and the worker thread's natives (dedicated_worker_thread.h). It runs before the
// web interfaces that need no document (web_interfaces.h) are installed on the same global.
//
// Threading: the worker's thread.
#ifndef ENGINE_RENDERER_WORKER_GLOBAL_SCRIPT_H_
#define ENGINE_RENDERER_WORKER_GLOBAL_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, events, global) → the hooks the
// worker thread calls: message(data, ports), messageError(), fireTimer(id),
// reportException(error, message, filename, lineno, colno), reportRejection(reason, promise).
extern const char kWorkerGlobalScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_WORKER_GLOBAL_SCRIPT_H_
