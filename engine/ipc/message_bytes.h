// MessageBytes: the byte buffer a Message keeps its encoding in. A std::vector whose resize()
// without a value leaves the new bytes uninitialised: a frame being received, or a megabyte value
// being copied into a message, is overwritten at once, so zero-filling it first would only
// double the memory traffic. resize(n, value) and every other way of growing still initialise.
//
// Buffers of kRecycledBufferMinimum bytes and more come from MessageBufferPool: a value of
// megabytes copied into a message, or received, would otherwise get fresh pages from the system
// for every message, and faulting those in costs several times the copy itself.
//
// Threading: thread-compatible; MessageBufferPool is thread-safe.
#ifndef ENGINE_IPC_MESSAGE_BYTES_H_
#define ENGINE_IPC_MESSAGE_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ipc {

// Freed buffers of at least this size are kept for reuse; smaller ones are the allocator's.
inline constexpr size_t kRecycledBufferMinimum = size_t{1} << 20;
// Pooled buffers are handed out in whole multiples of this size, so that messages of nearby sizes
// share blocks.
inline constexpr size_t kRecycledBufferGranule = size_t{1} << 20;
// The most that the pool keeps of freed buffers, process-wide; what would exceed it is returned
// to the system.
inline constexpr size_t kRecycledBufferRetainedMaximum = size_t{64} << 20;

// The process's pool of large message buffers. Blocks are kept per size in whole granules.
class MessageBufferPool {
 public:
  // A block of at least `size` bytes (rounded up to a granule) for a size of at least
  // kRecycledBufferMinimum; a block freed earlier when one of that granule count is kept.
  static void* Allocate(size_t size);
  // Gives back a block that Allocate(`size`) returned.
  static void Free(void* block, size_t size);
  // What the pool keeps now, in bytes (for tests).
  static size_t RetainedBytes();
};

// The allocator of MessageBytes: the pool for large buffers, the default allocator for the rest.
template <typename T>
class RecyclingAllocator {
 public:
  using value_type = T;

  RecyclingAllocator() = default;
  template <typename U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}  // NOLINT: rebinding

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < kRecycledBufferMinimum)
      return std::allocator<T>().allocate(count);
    return static_cast<T*>(MessageBufferPool::Allocate(bytes));
  }
  void deallocate(T* block, size_t count) noexcept {
    const size_t bytes = count * sizeof(T);
    if (bytes < kRecycledBufferMinimum) {
      std::allocator<T>().deallocate(block, count);
      return;
    }
    MessageBufferPool::Free(block, bytes);
  }

  template <typename U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;
  }
};

// Default-initialises instead of value-initialising what it constructs without arguments.
template <typename T, typename Base = std::allocator<T>>
class DefaultInitAllocator : public Base {
  using Traits = std::allocator_traits<Base>;

 public:
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
  };

  using Base::Base;

  template <typename U>
  void construct(U* where) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(where)) U;
  }
  template <typename U, typename... Args>
  void construct(U* where, Args&&... args) {
    Traits::construct(static_cast<Base&>(*this), where, std::forward<Args>(args)...);
  }
};

using MessageBytes =
    std::vector<uint8_t, DefaultInitAllocator<uint8_t, RecyclingAllocator<uint8_t>>>;

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_BYTES_H_
