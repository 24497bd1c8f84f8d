#include "winsys/kernel/handle.h"

#include <map>
#include <string>

#include "engine/base/lock.h"
#include "winsys/kernel/kernel_object.h"

namespace winsys {

namespace {

thread_local DWORD t_last_error = kErrorSuccess;

struct HandleTable {
  base::Lock lock;
  // Handle values count up in steps of 4 and are never reused, so that a stale value names
  // nothing instead of a newer object.
  uintptr_t next_value = 4;
  std::map<uintptr_t, std::shared_ptr<internal::KernelObject>> objects;
};

HandleTable& Table() {
  static HandleTable* const table = new HandleTable;
  return *table;
}

}  // namespace

bool CloseHandle(HANDLE handle) {
  std::shared_ptr<internal::KernelObject> object;
  {
    HandleTable& table = Table();
    base::AutoLock hold(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
      SetLastError(kErrorInvalidHandle);
      return false;
    }
    object = std::move(it->second);
    table.objects.erase(it);
  }
  // Outside the lock: closing may wake waiters that close handles of their own.
  object->OnHandleClosed();
  return true;
}

DWORD GetLastError() {
  return t_last_error;
}

void SetLastError(DWORD error) {
  t_last_error = error;
}

const char* SystemErrorText(DWORD error) {
  switch (error) {
    case kErrorSuccess:
      return "The operation completed successfully.";
    case kErrorFileNotFound:
      return "The system cannot find the file specified.";
    case kErrorPathNotFound:
      return "The system cannot find the path specified.";
    case kErrorAccessDenied:
      return "Access is denied.";
    case kErrorInvalidHandle:
      return "The handle is invalid.";
    case kErrorNotEnoughMemory:
      return "Not enough memory resources are available to process this command.";
    case kErrorInvalidParameter:
      return "The parameter is incorrect.";
    case kErrorAlreadyExists:
      return "Cannot create a file when that file already exists.";
    case kWaitTimeoutError:
      return "The wait operation timed out.";
    case kErrorAbandonedWait0:
      return "The wait was abandoned because the handle was closed.";
    case kErrorCancelled:
      return "The operation was canceled by the user.";
    default:
      return "An unknown system error occurred.";
  }
}

namespace internal {

WaitOutcome KernelObject::Wait(DWORD timeout_ms) {
  SetLastError(kErrorInvalidHandle);
  return WaitOutcome::kFailed;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  base::AutoLock hold(table.lock);
  const uintptr_t value = table.next_value;
  table.next_value += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle) {
  HandleTable& table = Table();
  base::AutoLock hold(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

size_t OpenHandleCount() {
  HandleTable& table = Table();
  base::AutoLock hold(table.lock);
  return table.objects.size();
}

}  // namespace internal

}  // namespace winsys
