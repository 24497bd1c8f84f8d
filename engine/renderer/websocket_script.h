// WebSocket and CloseEvent of the WebSockets standard: sockets opened by the main process for
// the document (websocket_natives.h), their readyState, events, messages as text, Blobs or
// ArrayBuffers, bufferedAmount and close codes.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_WEBSOCKET_SCRIPT_H_
#define ENGINE_RENDERER_WEBSOCKET_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kWebSocketScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_WEBSOCKET_SCRIPT_H_
