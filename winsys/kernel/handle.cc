/*
 * Keeps the process's table of open handles and the calling thread's last error. AddHandle puts a
 * shared reference in the table under a fresh value, LookUpHandle copies that reference out, and
 * CloseHandle takes it away. One lock guards the table, but no object method runs while it is
 * held. A caller that has looked an object up keeps it alive for the length of its own call, even
 * if another thread closes the handle meanwhile.
 */
#include "winsys/kernel/handle.h"

#include <map>
#include <string>

#include "engine/base/lock.h"
#include "winsys/kernel/kernel_object.h"

namespace winsys {

namespace {

// Each thread starts at ERROR_SUCCESS. A successful CloseHandle leaves the value alone, so read it
// right after a call that failed.
thread_local DWORD t_last_error = ERROR_SUCCESS;

struct HandleTable {
  base::Lock lock;
  // Handle values count up in steps of 4 and are never reused, so that a stale value names
  // nothing instead of a newer object.
  uintptr_t next_value = 4;
  std::map<uintptr_t, std::shared_ptr<internal::KernelObject>> objects;
};

// The table is allocated once and never deleted, so handles can still be closed from destructors
// that run at process exit.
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
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    // Moving the reference out before the erase means the object's destructor, if this was the
    // last reference, also runs after the lock is released. When two threads close the same value,
    // one finds it and the other gets ERROR_INVALID_HANDLE.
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

// The answers are string literals: they stay valid for the whole run and callers never free them.
const char* SystemErrorText(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_INVALID_HANDLE:
      return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.";
    case ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists.";
    case WAIT_TIMEOUT:
      return "The wait operation timed out.";
    case ERROR_ABANDONED_WAIT_0:
      return "The wait was abandoned because the handle was closed.";
    case ERROR_CANCELLED:
      return "The operation was canceled by the user.";
    default:
      return "An unknown system error occurred.";
  }
}

namespace internal {

// The answer for kinds of object that do not override Wait; it fails at once, whatever the
// timeout.
WaitOutcome KernelObject::Wait(DWORD timeout_ms) {
  SetLastError(ERROR_INVALID_HANDLE);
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

// Leaves the last error alone when nothing is found; LookUpHandleAs sets it for its callers.
std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle) {
  HandleTable& table = Table();
  base::AutoLock hold(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

// Counts handles, not objects: an object added twice counts twice.
size_t OpenHandleCount() {
  HandleTable& table = Table();
  base::AutoLock hold(table.lock);
  return table.objects.size();
}

}  // namespace internal

}  // namespace winsys
