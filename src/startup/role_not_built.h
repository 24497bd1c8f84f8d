// The roles of process entry that this build does not contain yet.
//
// Such a role never ends in silent success: it writes one line naming the role to standard error
// and ends the process with kExitCodeRoleNotBuilt.
//
// Threading: primary thread.
#ifndef SRC_STARTUP_ROLE_NOT_BUILT_H_
#define SRC_STARTUP_ROLE_NOT_BUILT_H_

#include <string_view>
#include "src/common/exit_codes.h"

namespace brindlex {

// Writes `line` and a line end to standard error; answers kExitCodeRoleNotBuilt.
int ReportRoleNotBuilt(std::string_view line);

}  // namespace brindlex

#endif  // SRC_STARTUP_ROLE_NOT_BUILT_H_
