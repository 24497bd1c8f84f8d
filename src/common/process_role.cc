#include "src/common/process_role.h"

#include "engine/base/command_line.h"
#include "engine/content/content_switches.h"
#include "src/common/process_switches.h"

namespace brindlex {

std::string GetProcessTypeText() {
  return base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
      content::switches::kProcessType);
}

// Function-local statics: initialised once, thread-safely, on the first call; a plain load after.

bool IsMainProcess() {
  static const bool is_main = GetProcessTypeText().empty();
  return is_main;
}

bool IsRendererProcess() {
  static const bool is_renderer = GetProcessTypeText() == content::switches::kRendererProcess;
  return is_renderer;
}

bool IsUtilityProcess() {
  static const bool is_utility = GetProcessTypeText() == content::switches::kUtilityProcess;
  return is_utility;
}

}  // namespace brindlex
