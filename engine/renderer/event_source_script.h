// EventSource: a page's server-sent events, over the page's own fetch() (so the main process
// loads each connection through the frame's loaders under the cross-origin rules: CORS, and
// credentials when withCredentials is set): readyState, open, message and typed events parsed from
// the text/event-stream answer, the last event id sent back on each reconnection, the server's
// retry time, and close(). An answer that is not a 200 event stream fails the source for good; a
// connection that ends or cannot be made is tried again after the reconnection time.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_EVENT_SOURCE_SCRIPT_H_
#define ENGINE_RENDERER_EVENT_SOURCE_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kEventSourceScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_EVENT_SOURCE_SCRIPT_H_
