/*
 * Writes a length-bounded line to standard error, flushes it and answers the exit code.
 */
#include "src/startup/road_not_built.h"

#include <cstdio>

namespace brindlex {

int ReportRoadNotBuilt(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  return kExitCodeRoadNotBuilt;
}

}  // namespace brindlex
