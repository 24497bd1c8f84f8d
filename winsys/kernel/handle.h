// Kernel objects and the handles that name them: the part of the platform that events, processes
// and I/O completion ports share.
//
// A handle is a pointer-sized value that names one kernel object in this process's handle table.
// Handle values are multiples of 4, never 0 and never INVALID_HANDLE_VALUE (-1), so code that tests
// a handle against both, as the platform's callers do, sees a real handle. An object lives until
// its last handle is closed (and, for objects shared between processes, until every process
// closed its handles). GetCurrentProcess() answers the pseudo handle -1, which names the calling
// process wherever a process handle is taken and is never in the table.
//
// The last error is kept per thread; every operation that fails sets it.
//
// Threading: any thread; the handle table is guarded by one lock.
#ifndef WINSYS_KERNEL_HANDLE_H_
#define WINSYS_KERNEL_HANDLE_H_

#include <cstdint>

#include "winsys/win_types.h"

namespace winsys {

using HANDLE = void*;

// INVALID_HANDLE_VALUE; also the current process's pseudo handle.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

// The last-error codes that this platform's operations set.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
// Both a wait result (wait.h) and the last error of a wait that timed out.
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_ABANDONED_WAIT_0 = 735;
inline constexpr DWORD ERROR_CANCELLED = 1223;

// The infinite timeout of the wait operations.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// Closes `handle`. False, with ERROR_INVALID_HANDLE, for a value that names nothing (0, -1 and
// closed handles included).
bool CloseHandle(HANDLE handle);

DWORD GetLastError();
void SetLastError(DWORD error);

// The text the system gives for an error code ("Access is denied."), for messages; a generic
// text with the number for codes it does not know.
const char* SystemErrorText(DWORD error);

}  // namespace winsys

#endif  // WINSYS_KERNEL_HANDLE_H_
