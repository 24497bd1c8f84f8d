// The WebSocket script's native functions: sockets opened by the main process for the frame's
// document (engine/content/page_websocket.h), what the page sends handed to it, and what the
// main process tells of each socket handed back to the script of the context that opened it.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEBSOCKET_NATIVES_H_
#define ENGINE_RENDERER_WEBSOCKET_NATIVES_H_

#include <v8.h>

#include "engine/content/renderer_interfaces.h"
#include "engine/renderer/render_frame.h"

namespace content {

// connect(url, protocols) → the socket's id; send(id, isText, bytes); close(id, code, reason
// bytes); setEvents(fn), the function that hears fn(id, kind, code, bytes), kind a
// mojom::WebSocketEventKind.
void AddWebSocketNatives(v8::Local<v8::Context> context,
                         v8::Local<v8::Object> natives,
                         RenderFrame::NativeLink* link);

// The main process's word about a socket (mojom::Renderer::WebSocketEventReceived).
void DispatchWebSocketEvent(const mojom::WebSocketEvent& event);

}  // namespace content

#endif  // ENGINE_RENDERER_WEBSOCKET_NATIVES_H_
