// The native functions through which the DOM script of every world of a frame reaches what the
// worlds share: the document's node tree (node_tree.h) and its ready state, focus and visibility,
// and the events the engine fires in each world. Each world wraps the nodes with objects of its
// own; only node ids, texts and numbers cross, so no world is handed another world's objects.
//
// A tree change that an isolated world makes is passed on to the main world's DOM script, which
// follows the document for the engine (frames, scripts and the title of inserted nodes).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_DOM_TREE_NATIVES_H_
#define ENGINE_RENDERER_DOM_TREE_NATIVES_H_

#include <v8.h>

#include "engine/renderer/render_frame.h"

namespace content {

// The functions, for the context of `link` (the current context).
v8::Local<v8::Object> MakeDomTreeNatives(v8::Isolate* isolate, RenderFrame::NativeLink* link);

}  // namespace content

#endif  // ENGINE_RENDERER_DOM_TREE_NATIVES_H_
