/*
 * Answers from the environment and edits the process's error mode, keeping no state here.
 */
#include "src/startup/fault_error_box.h"

#include <string>

#include "engine/base/environment.h"
#include "src/common/fault_dialog_switches.h"
#include "winsys/process/error_mode.h"

namespace brindlex {

bool FaultDialogsRequested() {
  return base::Environment::Create()->HasVar(std::string(kShowFaultDialogsVariable));
}

void AllowFaultErrorBox() {
  // Masks the current mode, so an already clear bit changes nothing.
  winsys::SetProcessErrorMode(winsys::GetProcessErrorMode() & ~winsys::kNoGpFaultErrorBox);
}

}  // namespace brindlex
