// SandboxLinux: confines a child process for the rest of its life, once its start-up has opened
// what it needs.
//
//   sandbox::SandboxStatus status;
//   std::string error;
//   if (!sandbox::EnterSandbox(&status, &error)) LOG(FATAL) << error;
//
// In this order: new user and network namespaces and an empty root, where the kernel lets the
// process make them (their absence is noted in the status, not fatal: the filter alone still
// keeps the process from files, sockets and other processes); then the system-call filter
// (system_call_policy.h), whose failure is fatal, since a process that was to be confined must
// not run unconfined.
//
// Threading: the process's primary thread, once. Other threads may exist (the filter covers
// them), but the namespaces need a process with one thread.
#ifndef ENGINE_SANDBOX_SANDBOX_LINUX_H_
#define ENGINE_SANDBOX_SANDBOX_LINUX_H_

#include <string>

namespace sandbox {

// What confines the process.
struct SandboxStatus {
  bool user_and_network_namespaces = false;
  bool empty_root = false;
  bool system_call_filter = false;
  // Why a layer the kernel could have given is missing ("" when none is).
  std::string missing_layer_reason;
};

// Confines the calling process; false, with the reason, when the system-call filter could not be
// engaged. `status` says what holds either way.
bool EnterSandbox(SandboxStatus* status, std::string* error);

// Whether this kernel can confine a process at all (it has the system-call filter).
bool KernelCanSandbox();

}  // namespace sandbox

#endif  // ENGINE_SANDBOX_SANDBOX_LINUX_H_
