/*
 * Gives up a descriptor by swapping -1 into its handle, so Reset after Release closes nothing.
 */
#include "engine/ipc/platform_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "engine/base/eintr_wrapper.h"

namespace ipc {

PlatformHandle& PlatformHandle::operator=(PlatformHandle&& other) noexcept {
  // Self-assignment would otherwise close the descriptor and leave -1.
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int PlatformHandle::Release() {
  return std::exchange(fd_, -1);
}

void PlatformHandle::Reset() {
  // An interrupted close is not retried, since Linux has already freed the number for reuse.
  if (fd_ >= 0)
    IGNORE_EINTR(close(std::exchange(fd_, -1)));
}

PlatformHandle PlatformHandle::Duplicate() const {
  if (!is_valid())
    return PlatformHandle();
  return PlatformHandle(HANDLE_EINTR(fcntl(fd_, F_DUPFD_CLOEXEC, 0)));
}

}  // namespace ipc
