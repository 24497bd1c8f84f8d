// Range, StaticRange and AbstractRange for a document's script contexts, and
// document.createRange(): boundary points in the document's tree, which every live range of a
// world keeps right as the tree changes (insertions, removals, data changes, text split and
// merged), whichever world or the parser changed it; and the contents a range takes out, copies,
// deletes, inserts into and surrounds.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_RANGE_H_
#define ENGINE_RENDERER_RANGE_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// Installs them on the global of `context` (entered), the context of world `link->world_id` of
// `link->frame`'s document, after the mutation observers (mutation_observer.h), whose record hook
// the ranges share; `dom_hooks` is what the DOM script answered for that context.
void InstallRanges(v8::Local<v8::Context> context,
                   RenderFrame::NativeLink* link,
                   v8::Local<v8::Object> dom_hooks);

}  // namespace content

#endif  // ENGINE_RENDERER_RANGE_H_
