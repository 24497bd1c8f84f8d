// The renderer's built-in modules: what a page's runtime scripts and its preload reach through
// the `brindlex` module (docs/api/brindlex-module.md).
//
// Threading: the renderer's primary thread, before the process's built-in modules are
// registered (the renderer client's factory).
#ifndef SRC_RENDERER_RENDERER_MODULES_H_
#define SRC_RENDERER_RENDERER_MODULES_H_

namespace brindlex {

// Gives the renderer's module table entries their initialisers.
void RegisterRendererModules();

}  // namespace brindlex

#endif  // SRC_RENDERER_RENDERER_MODULES_H_
