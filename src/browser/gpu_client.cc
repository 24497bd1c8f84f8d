/*
 * Lifts the fault error box suppression at gpu process start when fault dialogs are requested.
 */
#include "src/browser/gpu_client.h"

#include "src/startup/fault_error_box.h"

namespace brindlex {

void GpuClientStartHook() {
  if (FaultDialogsRequested())
    AllowFaultErrorBox();
}

// content::ContentGpuClient:

void GpuClient::GpuProcessStarting() {
  GpuClientStartHook();
}

}  // namespace brindlex
