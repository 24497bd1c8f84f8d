// The process's system error mode: which failures the system reports to the user with an error
// box, and which it leaves to the process.
//
// Bits (as the platform defines them):
//   kFailCriticalErrors  0x0001  no box for critical errors; the call fails instead
//   kNoGpFaultErrorBox   0x0002  no box when the process faults
//   kNoOpenFileErrorBox  0x8000  no box when a file cannot be opened
//
// The model keeps the mode per process. It starts at 0 (every box shown), which is the mode a
// process gets when its parent set none; nothing else in the model reads it.
//
// Threading: any thread; reads and writes are atomic.
#ifndef WINSYS_PROCESS_ERROR_MODE_H_
#define WINSYS_PROCESS_ERROR_MODE_H_

#include <cstdint>

namespace winsys {

inline constexpr uint32_t kFailCriticalErrors = 0x0001;
inline constexpr uint32_t kNoGpFaultErrorBox = 0x0002;
inline constexpr uint32_t kNoOpenFileErrorBox = 0x8000;

// The mode in effect.
uint32_t GetProcessErrorMode();
// Sets the mode to `mode` and answers the mode it replaces.
uint32_t SetProcessErrorMode(uint32_t mode);

}  // namespace winsys

#endif  // WINSYS_PROCESS_ERROR_MODE_H_
