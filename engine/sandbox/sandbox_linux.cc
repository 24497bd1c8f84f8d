#include "engine/sandbox/sandbox_linux.h"

#include "engine/sandbox/namespace_sandbox.h"
#include "engine/sandbox/system_call_policy.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace sandbox {

namespace {

// The sanitizer runtime reads the process's maps and starts helpers when it reports: it is told
// now, while it still can prepare; and the leak check, which needs the process list and a
// tracer, runs here, as the process's last chance to have one.
void PrepareSanitizerRuntime() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_sandbox_arguments arguments = {};
  arguments.coverage_sandboxed = 0;
  arguments.coverage_fd = -1;
  __sanitizer_sandbox_on_notify(&arguments);
  __lsan_do_leak_check();
#endif
}

}  // namespace

bool KernelCanSandbox() {
  return KernelSupportsSystemCallFilter();
}

bool EnterSandbox(SandboxStatus* status, std::string* error) {
  *status = SandboxStatus();
  std::string reason;
  status->user_and_network_namespaces = EnterUserAndNetworkNamespaces(&reason);
  if (status->user_and_network_namespaces)
    status->empty_root = EnterEmptyRoot(&reason);
  if (!status->empty_root)
    status->missing_layer_reason = reason;
  PrepareSanitizerRuntime();
  status->system_call_filter = EngageSystemCallFilter(error);
  return status->system_call_filter;
}

}  // namespace sandbox
