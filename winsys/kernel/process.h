// Processes: handles on running processes, the creator's id, starting processes from one command
// line, and the platform's command-line parsing.
//
// Processes are real: a handle on a process watches the real process (a pidfd), and
// CreateProcessW starts a real program. A process handle carries the rights it was opened with;
// only SYNCHRONIZE (waiting for the end, wait.h) and PROCESS_QUERY_LIMITED_INFORMATION (the exit
// code) are modelled, and the user may open every process of its own with any rights.
//
// Answers:
// - GetCurrentProcess(): the pseudo handle INVALID_HANDLE_VALUE; GetCurrentProcessId(): the id.
// - OpenProcess: a handle, or null with ERROR_INVALID_PARAMETER when no process has that id (also
//   when it has ended) and ERROR_ACCESS_DENIED when the process belongs to another user. The
//   inherit flag is recorded; this model hands no handles to children.
// - NtQueryInformationProcess with ProcessBasicInformation on the current process: status 0 and
//   a PROCESS_BASIC_INFORMATION whose inherited_from_unique_process_id is the id of the process
//   that created this one. The platform records the creator when it starts a process (it stays
//   recorded after the creator ended, and the id may then name another process); a process that
//   this model did not start reports its parent process. Any other class or handle:
//   STATUS_INVALID_INFO_CLASS / STATUS_INVALID_HANDLE (negative).
// - GetNativeProcAddress: the native layer's functions by name ("NtQueryInformationProcess");
//   null for other names.
// - CreateProcessW: parses `command_line` as CommandLineToArgvW does; the first argument names
//   the program (a path, or a name looked up on PATH). True and a PROCESS_INFORMATION with a
//   process handle (all rights) and the id; false with ERROR_FILE_NOT_FOUND when the program cannot
//   be started, ERROR_INVALID_PARAMETER for an empty line. Standard handles are inherited.
// - GetExitCodeProcess: STILL_ACTIVE while the process runs, then its exit code.
// - CommandLineToArgvW: the published parsing rules: arguments split at spaces and tabs outside
//   quotes; 2n backslashes before a quote give n backslashes and the quote toggles quoting, 2n+1
//   give n and a literal quote; other backslashes are literal; "" inside quotes gives a quote.
//   The first argument (the program) ends at the first space or tab outside quotes and takes
//   backslashes literally.
//
// Test hooks: winsys/testing/kernel_testing.h (rights of a handle, hiding a native function).
//
// Threading: any thread.
#ifndef WINSYS_KERNEL_PROCESS_H_
#define WINSYS_KERNEL_PROCESS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsys/kernel/handle.h"
#include "winsys/win_types.h"

namespace winsys {

using NTSTATUS = int32_t;

// Process access rights.
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x1FFFFF;

inline constexpr DWORD STILL_ACTIVE = 259;

inline constexpr int ProcessBasicInformation = 0;
inline constexpr NTSTATUS STATUS_SUCCESS = 0;
inline constexpr NTSTATUS STATUS_INVALID_HANDLE = static_cast<NTSTATUS>(0xC0000008);
inline constexpr NTSTATUS STATUS_INVALID_INFO_CLASS = static_cast<NTSTATUS>(0xC0000003);

// PROCESS_BASIC_INFORMATION (48 bytes); only the last field is filled.
struct PROCESS_BASIC_INFORMATION {
  NTSTATUS exit_status = 0;
  void* peb_base_address = nullptr;
  ULONG_PTR affinity_mask = 0;
  int32_t base_priority = 0;
  ULONG_PTR unique_process_id = 0;
  ULONG_PTR inherited_from_unique_process_id = 0;
};

using NtQueryInformationProcessFunction = NTSTATUS (*)(HANDLE process,
                                                       int information_class,
                                                       void* information,
                                                       ULONG information_length,
                                                       ULONG* return_length);

struct PROCESS_INFORMATION {
  HANDLE process = nullptr;
  DWORD process_id = 0;
};

HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

HANDLE OpenProcess(DWORD desired_access, bool inherit_handle, DWORD process_id);

void* GetNativeProcAddress(std::string_view name);

bool CreateProcessW(std::u16string_view command_line, PROCESS_INFORMATION* information);

bool GetExitCodeProcess(HANDLE process, DWORD* exit_code);

std::vector<std::u16string> CommandLineToArgvW(std::u16string_view command_line);

}  // namespace winsys

#endif  // WINSYS_KERNEL_PROCESS_H_
