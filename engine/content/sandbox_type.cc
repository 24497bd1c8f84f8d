/*
 * Decides from the command line alone whether a child process is confined.
 */
#include "engine/content/sandbox_type.h"

#include <string>

#include "engine/content/content_switches.h"

namespace content {

bool ChildProcessIsSandboxed(const base::CommandLine& command_line) {
  // Tested before the type, so the switch wins even for a renderer.
  if (command_line.HasSwitch(switches::kNoSandbox))
    return false;
  const std::string process_type = command_line.GetSwitchValueASCII(switches::kProcessType);
  return process_type == switches::kRendererProcess;
}

}  // namespace content
