/*
 * Starts and stops the thread that does the pipe I/O and publishes its task runner in one
 * process-wide slot, guarded by a lock because any thread may ask for it.
 */
#include "engine/ipc/ipc_support.h"

#include <utility>

#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/ipc/message_pump_epoll.h"

namespace ipc {
namespace {

base::Lock& SupportLock() {
  static base::Lock lock;
  return lock;
}

std::shared_ptr<base::SingleThreadTaskRunner>& IoRunnerSlot() {
  static std::shared_ptr<base::SingleThreadTaskRunner> runner;
  return runner;
}

}  // namespace

ScopedIpcSupport::ScopedIpcSupport() : ScopedIpcSupport(kIoThreadName) {}

ScopedIpcSupport::ScopedIpcSupport(std::string io_thread_name)
    : io_thread_(std::move(io_thread_name)) {
  base::Thread::Options options;
  options.message_pump_factory = base::BindOnce(&MessagePumpEpoll::Create);
  CHECK(io_thread_.StartWithOptions(std::move(options))) << "cannot start the IPC thread ";
  // Published only once the thread has started, so GetIoTaskRunner never returns the runner of one
  // that failed to start.
  base::AutoLock hold(SupportLock());
  CHECK(!IoRunnerSlot()) << "one ScopedIpcSupport per process ";
  IoRunnerSlot() = io_thread_.task_runner();
}

ScopedIpcSupport::~ScopedIpcSupport() {
  {
    // The lock is dropped before Stop() joins the thread: a task there waiting for it would
    // otherwise block the join forever.
    base::AutoLock hold(SupportLock());
    IoRunnerSlot().reset();
  }
  io_thread_.Stop();
}

std::shared_ptr<base::SingleThreadTaskRunner> GetIoTaskRunner() {
  base::AutoLock hold(SupportLock());
  CHECK(IoRunnerSlot()) << "no ScopedIpcSupport in this process ";
  return IoRunnerSlot();
}

}  // namespace ipc
