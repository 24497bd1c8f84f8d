// The roads of process entry that this build does not contain yet.
//
// Such a road never ends in silent success: it writes one line naming the road to standard error
// and ends the process with kExitCodeRoadNotBuilt.
//
// Threading: primary thread.
#ifndef SRC_STARTUP_ROAD_NOT_BUILT_H_
#define SRC_STARTUP_ROAD_NOT_BUILT_H_

#include <string_view>

namespace brindlex {

// sysexits' EX_SOFTWARE: the program cannot do what it was asked, through no fault of the input.
inline constexpr int kExitCodeRoadNotBuilt = 70;

inline constexpr std::string_view kCrashHandlerNotBuiltLine =
    "brindlex: the crash handler is not part of this build yet";

// Writes `line` and a line end to standard error; answers kExitCodeRoadNotBuilt.
int ReportRoadNotBuilt(std::string_view line);

}  // namespace brindlex

#endif  // SRC_STARTUP_ROAD_NOT_BUILT_H_
