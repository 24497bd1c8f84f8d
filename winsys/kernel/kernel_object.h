// The kernel objects behind handles, for the files of this folder: every kind of object derives
// from KernelObject, and the handle table maps handle values to shared references on them.
//
// Threading: any thread; objects guard their own state.
#ifndef WINSYS_KERNEL_KERNEL_OBJECT_H_
#define WINSYS_KERNEL_KERNEL_OBJECT_H_

#include <cstdint>
#include <memory>

#include "winsys/kernel/handle.h"

namespace winsys::internal {

enum class WaitOutcome { kSignaled, kTimedOut, kFailed };

enum class ObjectKind { kEvent, kProcess, kCompletionPort };

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  virtual ObjectKind kind() const = 0;

  // Blocks until the object is signalled or `timeout_ms` (INFINITE: none) has passed. Objects
  // that cannot be waited for fail with ERROR_INVALID_HANDLE (the last error is set).
  virtual WaitOutcome Wait(DWORD timeout_ms);
  // Called once, when the handle naming it is closed (one object may have several handles; each
  // close calls it). Default: nothing.
  virtual void OnHandleClosed() {}
};

// Adds `object` to the table under a new handle.
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object that `handle` names; null for values that name nothing.
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle);

// The object `handle` names when it is of type T (which names its kind as T::kKind), else null
// (and the last error is ERROR_INVALID_HANDLE).
template <typename T>
std::shared_ptr<T> LookUpHandleAs(HANDLE handle) {
  std::shared_ptr<KernelObject> object = LookUpHandle(handle);
  if (!object || object->kind() != T::kKind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(std::move(object));
}

// The number of open handles in the table.
size_t OpenHandleCount();

}  // namespace winsys::internal

#endif  // WINSYS_KERNEL_KERNEL_OBJECT_H_
