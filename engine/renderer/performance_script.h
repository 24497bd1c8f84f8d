// The window's `performance` (High Resolution Time, User Timing, Performance Timeline, Resource
// and Navigation Timing): now() and timeOrigin on the document's clock, marks and measures, and
// the entries of the document's navigation and of the resources it loaded
// (performance_natives.h).
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_PERFORMANCE_SCRIPT_H_
#define ENGINE_RENDERER_PERFORMANCE_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kPerformanceScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_PERFORMANCE_SCRIPT_H_
