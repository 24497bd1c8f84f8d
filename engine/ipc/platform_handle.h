// PlatformHandle: owns one file descriptor and closes it when destroyed.
//
// Handles are what messages carry besides bytes: open files, the ends of other message pipes.
// A handle moves; it is never copied, so exactly one owner closes the descriptor.
//
// Threading: thread-compatible. A handle may be moved to another thread and used there.
#ifndef ENGINE_IPC_PLATFORM_HANDLE_H_
#define ENGINE_IPC_PLATFORM_HANDLE_H_

namespace ipc {

class PlatformHandle {
 public:
  PlatformHandle() = default;
  // Takes ownership of `fd` (which may be -1).
  explicit PlatformHandle(int fd) : fd_(fd) {}
  PlatformHandle(PlatformHandle&& other) noexcept : fd_(other.Release()) {}
  PlatformHandle& operator=(PlatformHandle&& other) noexcept;
  PlatformHandle(const PlatformHandle&) = delete;
  PlatformHandle& operator=(const PlatformHandle&) = delete;
  ~PlatformHandle() { Reset(); }

  bool is_valid() const { return fd_ >= 0; }
  // Still owned by this handle.
  int get() const { return fd_; }
  // Hands the descriptor to the caller; this handle becomes invalid.
  [[nodiscard]] int Release();
  // Closes the descriptor, if any.
  void Reset();

  // A new handle on the same open file (dup, close-on-exec); invalid when the system refuses.
  PlatformHandle Duplicate() const;

 private:
  int fd_ = -1;
};

}  // namespace ipc

#endif  // ENGINE_IPC_PLATFORM_HANDLE_H_
