/*
 * Passes on the exit code of ReportRoadNotBuilt without reading the arguments.
 */
#include "src/startup/node_main_stand_in.h"

#include "src/startup/road_not_built.h"

namespace brindlex {

int NodeMain(int argc, char** argv) {
  return ReportRoadNotBuilt(kScriptRuntimeNotBuiltLine);
}

}  // namespace brindlex
