// The script side of a frame's document: the DOM surface that page scripts see (window,
// document, nodes and elements, events, timers, location, history, console, dialogs), written as
// a script that each new main-world context runs once with the frame's native functions and the
// parsed tree. The native node tree (html_document.h) is what the parser makes; the context keeps
// its own objects for it from then on.
//
// TODO: per-world wrappers over one native node tree, for isolated worlds.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_DOM_SCRIPT_H_
#define ENGINE_RENDERER_DOM_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (native, tree, url) → hooks.
extern const char kDomScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_DOM_SCRIPT_H_
