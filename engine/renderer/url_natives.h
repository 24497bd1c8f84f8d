// The URL script's native functions over engine/url, the engine's one URL parser: parse with a
// base, the setters, the origin, and the application/x-www-form-urlencoded format of
// URLSearchParams.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_URL_NATIVES_H_
#define ENGINE_RENDERER_URL_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// Adds the functions (and `parts`, the Int32Array in which parse and setPart leave where each
// part of the href lies) to `natives`.
void AddUrlNatives(v8::Local<v8::Context> context,
                   v8::Local<v8::Object> natives,
                   RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_URL_NATIVES_H_
