// The streams script's native functions: what a script cannot do to an ArrayBuffer (tell that it
// is detached or detachable, move its memory to a new buffer and detach it, as readable byte
// streams do with the buffers they are given), the most bytes a page may read at once, and the
// keeping of the function that makes feeds (readable_stream_feed.h).
//
// Threading: the thread of the context they are added to.
#ifndef ENGINE_RENDERER_STREAMS_NATIVES_H_
#define ENGINE_RENDERER_STREAMS_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

void AddStreamsNatives(v8::Local<v8::Context> context,
                       v8::Local<v8::Object> natives,
                       RenderFrame::NativeLink* link);

// The function the streams script left in `context` for making feeds, or empty.
v8::MaybeLocal<v8::Function> FeedMakerOf(v8::Local<v8::Context> context);

}  // namespace content

#endif  // ENGINE_RENDERER_STREAMS_NATIVES_H_
