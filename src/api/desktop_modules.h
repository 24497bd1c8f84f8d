// The desktop integration modules: power events and the clipboard, and the others of the
// system's desktop as they come. One place registers them all, so that the start-up code names
// them once.
//
// Threading: the main thread, once, before the built-in modules are registered.
#ifndef SRC_API_DESKTOP_MODULES_H_
#define SRC_API_DESKTOP_MODULES_H_

namespace brindlex {

void RegisterDesktopModules();
// The desktop modules of every process (the clipboard). Once, in main(), before any process
// registers its built-in modules.
void RegisterCommonDesktopModules();

}  // namespace brindlex

#endif  // SRC_API_DESKTOP_MODULES_H_
