// The performance script's native functions: the document's clock (now, its time origin) and
// the resources it loaded (document_timing.h).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_PERFORMANCE_NATIVES_H_
#define ENGINE_RENDERER_PERFORMANCE_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

void AddPerformanceNatives(v8::Local<v8::Context> context,
                           v8::Local<v8::Object> natives,
                           RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_PERFORMANCE_NATIVES_H_
