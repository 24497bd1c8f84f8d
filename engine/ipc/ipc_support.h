// ScopedIpcSupport: the process's IPC I/O thread, on which every pipe is read and written.
//
//   int main() {
//     ipc::ScopedIpcSupport ipc_support;  // before any pipe is bound
//     ...
//   }
//
// One per process at a time. Connectors made while it lives read and write on its thread; they
// must be destroyed before it (their pipes then close). Stopping it runs what was posted to the
// thread and joins it.
//
// Threading: made and destroyed on one thread (not the I/O thread); GetIoTaskRunner() from any
// thread.
#ifndef ENGINE_IPC_IPC_SUPPORT_H_
#define ENGINE_IPC_IPC_SUPPORT_H_

#include <memory>
#include <string>

#include "engine/base/task_runner.h"
#include "engine/base/thread.h"

namespace ipc {

class ScopedIpcSupport {
 public:
  // The thread's name, as process tools show it.
  static constexpr char kIoThreadName[] = "BrindlexIPC";

  ScopedIpcSupport();
  // The same, with the I/O thread named `io_thread_name` (at most 15 bytes show).
  explicit ScopedIpcSupport(std::string io_thread_name);
  ScopedIpcSupport(const ScopedIpcSupport&) = delete;
  ScopedIpcSupport& operator=(const ScopedIpcSupport&) = delete;
  ~ScopedIpcSupport();

  const std::shared_ptr<base::SingleThreadTaskRunner>& io_task_runner() const {
    return io_thread_.task_runner();
  }

 private:
  base::Thread io_thread_;
};

// The I/O thread's runner. CHECKs that a ScopedIpcSupport lives.
std::shared_ptr<base::SingleThreadTaskRunner> GetIoTaskRunner();

}  // namespace ipc

#endif  // ENGINE_IPC_IPC_SUPPORT_H_
