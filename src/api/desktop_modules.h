// The desktop integration modules of the main process: power events, and the others of the
// system's desktop as they come. One place registers them all, so that the start-up code names
// them once.
//
// Threading: the main thread, once, before the built-in modules are registered.
#ifndef SRC_API_DESKTOP_MODULES_H_
#define SRC_API_DESKTOP_MODULES_H_

namespace brindlex {

void RegisterDesktopModules();

}  // namespace brindlex

#endif  // SRC_API_DESKTOP_MODULES_H_
