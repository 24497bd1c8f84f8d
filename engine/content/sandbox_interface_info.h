// SandboxInterfaceInfo: what the process entry hands to the content main runner about the
// sandbox that confines child processes.
//
// This build does not confine child processes: the record only tells the runner that the entry
// initialised it, and the runner's sandbox set-up then has nothing to do.
//
// Threading: filled and read on the primary thread during start-up.
#ifndef ENGINE_CONTENT_SANDBOX_INTERFACE_INFO_H_
#define ENGINE_CONTENT_SANDBOX_INTERFACE_INFO_H_

namespace content {

struct SandboxInterfaceInfo {
  bool initialized = false;
};

// Fills `info` for the current process. `info` must not be null.
void InitializeSandboxInfo(SandboxInterfaceInfo* info);

}  // namespace content

#endif  // ENGINE_CONTENT_SANDBOX_INTERFACE_INFO_H_
