// A page's media queries: window.matchMedia() and its MediaQueryList objects, answered from the
// frame's media values (RenderFrame::media_values(): the page's viewport, the display's pixel
// ratio, the page's colour-scheme and motion preferences), with a "change" event on each list
// whose answer the main process's new values change.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_MEDIA_QUERY_LIST_H_
#define ENGINE_RENDERER_MEDIA_QUERY_LIST_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// Defines matchMedia, MediaQueryList and MediaQueryListEvent on the global of `context` (the
// current context, whose document `link` names).
void InstallMediaQueries(v8::Local<v8::Context> context, RenderFrame::NativeLink* link);

// The frame's media values changed: every world of its document looks at its lists again.
void NotifyMediaValuesChanged(RenderFrame* frame);

}  // namespace content

#endif  // ENGINE_RENDERER_MEDIA_QUERY_LIST_H_
