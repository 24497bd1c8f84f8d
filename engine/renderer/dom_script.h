// The script side of a frame's document: the DOM surface that scripts see (window, document,
// nodes and elements, events, timers, location, history, console, dialogs), written as a script
// that each new context of every world runs once with the frame's native functions. The nodes
// are the document's native tree (node_tree.h, reached through dom_tree_natives.h); each world
// keeps its own wrapper object per node, its own global and its own built-in prototypes.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_DOM_SCRIPT_H_
#define ENGINE_RENDERER_DOM_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (native, tree, url, world id) → hooks.
extern const char kDomScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_DOM_SCRIPT_H_
