// What the kit's signal handler reads of the kit's state: only async-signal-safe reads.
//
// Threading: any thread, a signal handler's included.
#ifndef ENGINE_CRASH_CRASH_KIT_INTERNAL_H_
#define ENGINE_CRASH_CRASH_KIT_INTERNAL_H_

#include <string_view>

namespace crash_kit::internal {

// CrashKitIsReporting(), from an atomic copy rather than under the kit's lock.
bool IsReportingForSignalHandler();

// Calls `visit` for each annotation with a value, in registration order, without allocating.
// False, and nothing visited, when the list is locked (the faulting thread may hold the lock).
using AnnotationVisitor = void (*)(const char* name, std::string_view value, void* context);
bool VisitAnnotationsForSignalHandler(AnnotationVisitor visit, void* context);

}  // namespace crash_kit::internal

#endif  // ENGINE_CRASH_CRASH_KIT_INTERNAL_H_
