// PlatformThread: what the operating system knows about the calling thread.
//
// Threading: every function acts on the calling thread and may be called from any thread.
#ifndef ENGINE_BASE_PLATFORM_THREAD_H_
#define ENGINE_BASE_PLATFORM_THREAD_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class PlatformThread {
 public:
  PlatformThread() = delete;

  // The name shown by debuggers and process tools. The system may keep only a prefix of it
  // (15 bytes here).
  static void SetName(std::string_view name);
  // The name last given through SetName on this thread, in full; empty when none was.
  static const std::string& GetName();
  // The system's id of the calling thread, for logs.
  static int64_t CurrentId();
};

}  // namespace base

#endif  // ENGINE_BASE_PLATFORM_THREAD_H_
