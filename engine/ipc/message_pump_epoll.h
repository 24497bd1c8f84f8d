// MessagePumpEpoll: a message pump that runs tasks and also watches file descriptors, for the
// IPC system's I/O thread.
//
//   base::Thread::Options options;
//   options.message_pump_factory = base::BindOnce(&ipc::MessagePumpEpoll::Create);
//   io_thread.StartWithOptions(std::move(options));
//   ... on the I/O thread:
//   controller.Watch(ipc::MessagePumpEpoll::Current(), fd, ipc::FdWatchController::kRead, this);
//
// Hand-written on epoll(7) and an eventfd rather than on libevent or libuv: libevent is not a
// dependency of ours, and libuv's handles close asynchronously (the memory of a poll handle must
// live until a later loop turn), which does not fit watchers that stop, and may be destroyed, at
// once from inside their own callback. Level-triggered, so a watcher that reads only part of
// what is ready is called again.
//
// Threading: the pump and every FdWatchController bound to it are used on the pump's thread;
// ScheduleWork() from any thread.
#ifndef ENGINE_IPC_MESSAGE_PUMP_EPOLL_H_
#define ENGINE_IPC_MESSAGE_PUMP_EPOLL_H_

#include <sys/epoll.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/message_pump.h"
#include "engine/ipc/platform_handle.h"

namespace ipc {

class FdWatchController;

// Told when a watched descriptor is ready. Runs on the pump's thread; may stop or destroy the
// controller that called it.
class FdWatcher {
 public:
  virtual ~FdWatcher() = default;
  virtual void OnFdReadable(int fd) = 0;
  virtual void OnFdWritable(int fd) = 0;
};

class MessagePumpEpoll : public base::MessagePump {
 public:
  MessagePumpEpoll();
  MessagePumpEpoll(const MessagePumpEpoll&) = delete;
  MessagePumpEpoll& operator=(const MessagePumpEpoll&) = delete;
  // Detaches every controller still bound (they then do nothing).
  ~MessagePumpEpoll() override;

  static std::unique_ptr<base::MessagePump> Create();
  // The pump of the calling thread, or null when that thread runs another kind.
  static MessagePumpEpoll* Current();

  // base::MessagePump:
  void Run(Delegate* delegate) override;
  void Quit() override;
  void ScheduleWork() override;

 private:
  friend class FdWatchController;

  // False when the system refused (logged).
  bool UpdateInterest(FdWatchController* controller, uint32_t old_events, uint32_t new_events);
  void Detach(FdWatchController* controller);
  // Waits up to `timeout_ms` (-1: no limit) and calls the watchers of what became ready.
  // Each watcher callback runs between the delegate's native-work calls.
  void WaitAndDispatch(Delegate* delegate, int timeout_ms);

  PlatformHandle epoll_;
  PlatformHandle wake_up_;
  bool keep_running_ = true;
  std::set<FdWatchController*> controllers_;
  // The batches being dispatched (more than one in nested runs), so that a controller stopped by
  // an earlier callback is not called afterwards.
  std::vector<std::pair<epoll_event*, int>> batches_;
};

// One descriptor watched on one pump. Stops watching when destroyed.
class FdWatchController {
 public:
  enum Interest : uint32_t { kNone = 0, kRead = 1, kWrite = 2 };

  FdWatchController();
  FdWatchController(const FdWatchController&) = delete;
  FdWatchController& operator=(const FdWatchController&) = delete;
  ~FdWatchController();

  // Starts watching `fd` (which the caller keeps open while watched) for `interest`. False when
  // the system refuses.
  bool Watch(MessagePumpEpoll* pump, int fd, uint32_t interest, FdWatcher* watcher);
  // Changes what is watched; kNone keeps the binding but asks the system for nothing, so that
  // even a hang-up is not reported until interest returns.
  bool SetInterest(uint32_t interest);
  uint32_t interest() const { return interest_; }
  void Stop();

 private:
  friend class MessagePumpEpoll;

  MessagePumpEpoll* pump_ = nullptr;
  int fd_ = -1;
  uint32_t interest_ = kNone;
  FdWatcher* watcher_ = nullptr;
};

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_PUMP_EPOLL_H_
