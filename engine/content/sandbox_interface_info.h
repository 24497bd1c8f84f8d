// SandboxInterfaceInfo: what the process entry hands to the content main runner about the
// sandbox that confines child processes, and what the runner's sandbox set-up made of it.
//
// The entry zero-fills the record and has InitializeSandboxInfo() say what the kernel offers;
// the runner, between the delegate's pre-sandbox and sandbox-ready hooks, confines the process
// when it is a child that runs sandboxed (sandbox_type.h) and records how.
//
// Threading: filled and read on the primary thread during start-up.
#ifndef ENGINE_CONTENT_SANDBOX_INTERFACE_INFO_H_
#define ENGINE_CONTENT_SANDBOX_INTERFACE_INFO_H_

#include "engine/sandbox/sandbox_linux.h"

namespace content {

struct SandboxInterfaceInfo {
  bool initialized = false;
  // Whether the kernel can confine a process (it filters system calls).
  bool kernel_can_sandbox = false;
  // Whether the runner confined this process, and with what.
  bool sandboxed = false;
  sandbox::SandboxStatus status;
};

// Fills `info` for the current process. `info` must not be null.
void InitializeSandboxInfo(SandboxInterfaceInfo* info);

// Confines the process when `info` says the kernel can (the runner's sandbox set-up, for a child
// that runs sandboxed); false, with the reason, when it could not be confined.
bool SetUpSandbox(SandboxInterfaceInfo* info, std::string* error);

}  // namespace content

#endif  // ENGINE_CONTENT_SANDBOX_INTERFACE_INFO_H_
