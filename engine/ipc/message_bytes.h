// MessageBytes: the byte buffer a Message keeps its encoding in. A std::vector whose resize()
// without a value leaves the new bytes uninitialised: a frame being received, or a megabyte value
// being copied into a message, is overwritten at once, so zero-filling it first would only
// double the memory traffic. resize(n, value) and every other way of growing still initialise.
//
// Threading: thread-compatible.
#ifndef ENGINE_IPC_MESSAGE_BYTES_H_
#define ENGINE_IPC_MESSAGE_BYTES_H_

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ipc {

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

using MessageBytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_BYTES_H_
