/*
 * Backs each region with an anonymous memory file and maps that file shared. A region owns a
 * descriptor and a mapping owns an address range; the kernel keeps the memory while either exists,
 * so they can go in any order. Moving resets the source to -1 or null, so that each resource is
 * released once.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/shared_memory.h"

namespace base {

SharedMemoryMapping::SharedMemoryMapping(SharedMemoryMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedMemoryMapping& SharedMemoryMapping::operator=(SharedMemoryMapping&& other) noexcept {
  if (this != &other) {
    if (data_)
      munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SharedMemoryMapping::~SharedMemoryMapping() {
  if (data_)
    munmap(data_, size_);
}

// static
std::optional<SharedMemoryRegion> SharedMemoryRegion::Create(size_t size) {
  if (size == 0)
    return std::nullopt;
  const int fd = memfd_create("brindlex-shared-memory", MFD_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  // A new memory file has length 0; growing it supplies the zero bytes, and touching a mapping
  // beyond the file's end would raise SIGBUS.
  if (HANDLE_EINTR(ftruncate(fd, static_cast<off_t>(size))) != 0) {
    close(fd);
    return std::nullopt;
  }
  return SharedMemoryRegion(fd, size);
}

SharedMemoryRegion::SharedMemoryRegion(SharedMemoryRegion&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

SharedMemoryRegion& SharedMemoryRegion::operator=(SharedMemoryRegion&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SharedMemoryRegion::~SharedMemoryRegion() {
  if (fd_ >= 0)
    close(fd_);
}

SharedMemoryRegion SharedMemoryRegion::Duplicate() const {
  if (fd_ < 0)
    return SharedMemoryRegion(-1, 0);
  // Sets close-on-exec on the copy, as a plain dup() would not.
  const int fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? SharedMemoryRegion(-1, 0) : SharedMemoryRegion(fd, size_);
}

SharedMemoryMapping SharedMemoryRegion::Map() const {
  if (fd_ < 0)
    return SharedMemoryMapping();
  void* data = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  // mmap reports failure as MAP_FAILED, which is not null and would pass IsValid().
  if (data == MAP_FAILED)
    return SharedMemoryMapping();
  return SharedMemoryMapping(static_cast<uint8_t*>(data), size_);
}

}  // namespace base
