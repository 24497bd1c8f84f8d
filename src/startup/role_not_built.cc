/*
 * Prints exactly the given characters to standard error, flushes, and answers the exit code.
 */
#include "src/startup/role_not_built.h"

#include <cstdio>

namespace brindlex {

int ReportRoleNotBuilt(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  return kExitCodeRoleNotBuilt;
}

}  // namespace brindlex
