/*
 * Sets up logging for the current process, then builds one message from the process type and both
 * logs and reports it, returning the report's result as the exit code.
 */
#include "src/startup/content_main_stand_in.h"

#include <string>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "src/common/process_role.h"
#include "src/startup/logging_setup.h"
#include "src/startup/road_not_built.h"

namespace brindlex {

int RunContentMainStandIn() {
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  const std::string process_type = GetProcessTypeText();
  // Must come before the LOG below, which relies on this set-up.
  LoggingInit(command_line, /*early=*/process_type.empty());
  const std::string line = ContentMainNotBuiltLine(process_type);
  LOG(ERROR) << line;
  return ReportRoadNotBuilt(line);
}

}  // namespace brindlex
