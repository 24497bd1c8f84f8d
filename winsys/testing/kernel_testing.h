// Test hooks of the kernel model (winsys/kernel): what a port holds, what rights a handle has,
// how many handles are open, and a native layer without its query function.
//
// Threading: any thread.
#ifndef WINSYS_TESTING_KERNEL_TESTING_H_
#define WINSYS_TESTING_KERNEL_TESTING_H_

#include <cstddef>

#include "winsys/kernel/handle.h"

namespace winsys::testing {

// The concurrency value `port` was made with; false when it names no port.
bool GetCompletionPortConcurrency(HANDLE port, DWORD* concurrency);
// Packets waiting on `port`; 0 when it names no port.
size_t QueuedCompletionPacketCount(HANDLE port);

// The rights a process handle was opened with; false when it names no process.
bool GetProcessHandleAccess(HANDLE process, DWORD* access);

// Handles open in this process (every kind).
size_t OpenHandleCount();

// While set, GetNativeProcAddress("NtQueryInformationProcess") answers null, as on a system whose
// native layer lacks it.
void SetNativeQueryHidden(bool hidden);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_KERNEL_TESTING_H_
