/*
 * Start-up runs two steps in order on one record: the first resets it and probes the kernel, the
 * second confines the process and stores the outcome there.
 */
#include "engine/content/sandbox_interface_info.h"

#include <string>

#include "engine/base/logging.h"

namespace content {

void InitializeSandboxInfo(SandboxInterfaceInfo* info) {
  CHECK(info);
  *info = SandboxInterfaceInfo();
  info->kernel_can_sandbox = sandbox::KernelCanSandbox();
  info->initialized = true;
}

bool SetUpSandbox(SandboxInterfaceInfo* info, std::string* error) {
  CHECK(info && info->initialized);
  if (!info->kernel_can_sandbox) {
    *error = "this kernel cannot filter system calls; start with --no-sandbox to run unconfined";
    return false;
  }
  info->sandboxed = sandbox::EnterSandbox(&info->status, error);
  // A missing layer does not make the call fail; the reason is only logged.
  if (info->sandboxed && !info->status.missing_layer_reason.empty())
    VLOG(1) << "sandboxed by the system-call filter alone: " << info->status.missing_layer_reason;
  return info->sandboxed;
}

}  // namespace content
