// Waiting for kernel objects.
//
// What "signalled" means per object: an event while its flag is set (an auto-reset event clears
// it for the one waiter it releases); a process once it has ended (the handle needs the
// SYNCHRONIZE right). Completion ports are not waited for this way (GetQueuedCompletionStatus).
//
// Answers: WAIT_OBJECT_0 when the object is or becomes signalled within `timeout_ms` (INFINITE:
// no limit); WAIT_TIMEOUT when the time ran out; WAIT_FAILED for a handle that names nothing or
// an object that cannot be waited for (ERROR_INVALID_HANDLE), or a process handle without
// SYNCHRONIZE (ERROR_ACCESS_DENIED). The current process's pseudo handle never becomes signalled
// while the caller runs: a wait for it times out, and an infinite one fails
// (ERROR_INVALID_PARAMETER) instead of hanging.
//
// Threading: any thread; the call blocks the calling thread.
#ifndef WINSYS_KERNEL_WAIT_H_
#define WINSYS_KERNEL_WAIT_H_

#include "winsys/kernel/handle.h"

namespace winsys {

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);

}  // namespace winsys

#endif  // WINSYS_KERNEL_WAIT_H_
