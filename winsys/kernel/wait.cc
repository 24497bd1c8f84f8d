/*
 * Turns a handle wait into the platform's DWORD answers: the current process's pseudo handle is
 * settled at once, and other handles are looked up and waited on through their kernel object.
 */
#include "winsys/kernel/wait.h"

#include "winsys/kernel/kernel_object.h"

namespace winsys {

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
  if (handle == INVALID_HANDLE_VALUE) {
    // The current process cannot end while it waits for itself.
    if (timeout_ms == INFINITE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    return WAIT_TIMEOUT;
  }
  // The shared pointer keeps the object alive for as long as the wait blocks.
  std::shared_ptr<internal::KernelObject> object = internal::LookUpHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  switch (object->Wait(timeout_ms)) {
    case internal::WaitOutcome::kSignaled:
      return WAIT_OBJECT_0;
    case internal::WaitOutcome::kTimedOut:
      return WAIT_TIMEOUT;
    case internal::WaitOutcome::kFailed:
      return WAIT_FAILED;
  }
  return WAIT_FAILED;
}

}  // namespace winsys
