// The compression streams' native functions, on zlib: a codec per stream (gzip, deflate in its
// zlib wrapper, or raw deflate; compressing or decompressing) that takes the stream's chunks in
// order and answers the bytes they produce.
//
// Threading: the thread of the context they are added to.
#ifndef ENGINE_RENDERER_COMPRESSION_NATIVES_H_
#define ENGINE_RENDERER_COMPRESSION_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

void AddCompressionNatives(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> natives,
                           RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_COMPRESSION_NATIVES_H_
