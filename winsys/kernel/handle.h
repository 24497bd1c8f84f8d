// Kernel objects and the handles that name them: the part of the platform that events, processes
// and I/O completion ports share.
//
// A handle is a pointer-sized value that names one kernel object in this process's handle table.
// Handle values are multiples of 4, never 0 and never kInvalidHandleValue (-1), so code that tests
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

namespace winsys {

using HANDLE = void*;
using DWORD = uint32_t;
using ULONG_PTR = uintptr_t;

// INVALID_HANDLE_VALUE; also the current process's pseudo handle.
inline HANDLE const kInvalidHandleValue = reinterpret_cast<HANDLE>(~uintptr_t{0});

// The last-error codes that this platform's operations set.
inline constexpr DWORD kErrorSuccess = 0;
inline constexpr DWORD kErrorFileNotFound = 2;
inline constexpr DWORD kErrorPathNotFound = 3;
inline constexpr DWORD kErrorAccessDenied = 5;
inline constexpr DWORD kErrorInvalidHandle = 6;
inline constexpr DWORD kErrorNotEnoughMemory = 8;
inline constexpr DWORD kErrorInvalidParameter = 87;
inline constexpr DWORD kErrorAlreadyExists = 183;
inline constexpr DWORD kWaitTimeoutError = 258;  // WAIT_TIMEOUT as a last error
inline constexpr DWORD kErrorAbandonedWait0 = 735;
inline constexpr DWORD kErrorCancelled = 1223;

// The infinite timeout of the wait operations.
inline constexpr DWORD kInfinite = 0xFFFFFFFF;

// Closes `handle`. False, with kErrorInvalidHandle, for a value that names nothing (0, -1 and
// closed handles included).
bool CloseHandle(HANDLE handle);

DWORD GetLastError();
void SetLastError(DWORD error);

// The text the system gives for an error code ("Access is denied."), for messages; a generic
// text with the number for codes it does not know.
const char* SystemErrorText(DWORD error);

}  // namespace winsys

#endif  // WINSYS_KERNEL_HANDLE_H_
