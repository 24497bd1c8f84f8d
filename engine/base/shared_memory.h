// Shared memory: a region of memory that several mappings, in this process or another that was
// handed the region's descriptor, see alike. Real (an anonymous memory file), so that pixels made
// by one side are read by the other without a copy.
//
//   std::optional<base::SharedMemoryRegion> region = base::SharedMemoryRegion::Create(size);
//   base::SharedMemoryMapping mapping = region->Map();
//   std::span<uint8_t> bytes = mapping.memory();
//
// A region and a mapping are move-only; a mapping stays valid after its region is gone.
//
// Threading: values with no thread affinity; writers must not race with readers.
#ifndef ENGINE_BASE_SHARED_MEMORY_H_
#define ENGINE_BASE_SHARED_MEMORY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace base {

class SharedMemoryMapping {
 public:
  // The empty mapping.
  SharedMemoryMapping() = default;
  SharedMemoryMapping(SharedMemoryMapping&& other) noexcept;
  SharedMemoryMapping& operator=(SharedMemoryMapping&& other) noexcept;
  ~SharedMemoryMapping();

  bool IsValid() const { return data_ != nullptr; }
  std::span<uint8_t> memory() const { return {data_, size_}; }
  size_t size() const { return size_; }

 private:
  friend class SharedMemoryRegion;
  SharedMemoryMapping(uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class SharedMemoryRegion {
 public:
  // A new zero-filled region of `size` bytes; none for a size of 0 or when the system refuses.
  static std::optional<SharedMemoryRegion> Create(size_t size);

  SharedMemoryRegion(SharedMemoryRegion&& other) noexcept;
  SharedMemoryRegion& operator=(SharedMemoryRegion&& other) noexcept;
  ~SharedMemoryRegion();

  // Another handle on the same memory (its own descriptor); an invalid region when the
  // descriptor cannot be duplicated.
  SharedMemoryRegion Duplicate() const;

  bool IsValid() const { return fd_ >= 0; }
  size_t size() const { return size_; }
  // A readable and writable mapping of the whole region; empty for an invalid region or when
  // the system refuses.
  SharedMemoryMapping Map() const;

 private:
  SharedMemoryRegion(int fd, size_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  size_t size_ = 0;
};

}  // namespace base

#endif  // ENGINE_BASE_SHARED_MEMORY_H_
