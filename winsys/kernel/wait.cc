#include "winsys/kernel/wait.h"

#include "winsys/kernel/kernel_object.h"

namespace winsys {

DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
  if (handle == kInvalidHandleValue) {
    // The current process cannot end while it waits for itself.
    if (timeout_ms == kInfinite) {
      SetLastError(kErrorInvalidParameter);
      return kWaitFailed;
    }
    return kWaitTimeout;
  }
  std::shared_ptr<internal::KernelObject> object = internal::LookUpHandle(handle);
  if (!object) {
    SetLastError(kErrorInvalidHandle);
    return kWaitFailed;
  }
  switch (object->Wait(timeout_ms)) {
    case internal::WaitOutcome::kSignaled:
      return kWaitObject0;
    case internal::WaitOutcome::kTimedOut:
      return kWaitTimeout;
    case internal::WaitOutcome::kFailed:
      return kWaitFailed;
  }
  return kWaitFailed;
}

}  // namespace winsys
