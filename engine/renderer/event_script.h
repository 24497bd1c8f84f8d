// The events that every script global of the renderer shares, a window's and a worker's alike:
// DOMException, Event with its dispatch over a path of targets, CustomEvent, MessageEvent,
// ErrorEvent, PromiseRejectionEvent, EventTarget, AbortSignal and AbortController, and
// MessagePort, MessageChannel and structuredClone() over the message port natives
// (page_message_port.h) it is given. What is a
// global's own (a node's parent in the path, where a listener's exception is reported, timers)
// the global tells them through setHooks(), so that a global without a document has them too.
//
// Threading: the thread of the isolate whose context runs it (the render thread, a worker's).
#ifndef ENGINE_RENDERER_EVENT_SCRIPT_H_
#define ENGINE_RENDERER_EVENT_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global) → the events and their
// helpers, setHooks({parentOf, reportError, listenersChanged, dispatched, setTimer, globalName})
// among them.
extern const char kEventScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_EVENT_SCRIPT_H_
