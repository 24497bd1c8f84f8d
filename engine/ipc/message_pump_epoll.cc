/*
 * Drives one thread by alternating between the delegate's tasks and epoll, with an eventfd in the
 * same epoll set so that another thread can end a wait. Run() does a round of work, picks a
 * timeout and calls WaitAndDispatch(), which leads from each ready entry to its controller's
 * watcher. Those entries are raw controller pointers, so a controller leaves through Stop(), whose
 * Detach() also wipes it from the batches still on the stack. Pump and controller point at each
 * other, and whichever is destroyed first clears the link.
 */
#include "engine/ipc/message_pump_epoll.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/logging.h"
#include "engine/base/time.h"

namespace ipc {
namespace {

thread_local MessagePumpEpoll* g_current_pump = nullptr;

constexpr int kMaxEventsPerWait = 64;

// Marks the wake-up descriptor's events; a cleared (null) entry is a controller that stopped
// during the batch.
char g_wake_up_tag;

uint32_t ToEpollEvents(uint32_t interest) {
  uint32_t events = 0;
  if (interest & FdWatchController::kRead)
    events |= EPOLLIN | EPOLLRDHUP;
  if (interest & FdWatchController::kWrite)
    events |= EPOLLOUT;
  return events;
}

int TimeoutUntil(base::TimeTicks deadline) {
  if (deadline.is_max())
    return -1;
  base::TimeDelta delay = deadline - base::TimeTicks::Now();
  if (!delay.is_positive())
    return 0;
  // Rounding up matters: with 0.3 ms left this gives 1, while rounding down would give 0 and make
  // Run() spin until the deadline. Clamping to INT_MAX only makes the wait end early, and the loop
  // then computes a new timeout.
  int64_t ms = delay.InMillisecondsRoundedUp();
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

MessagePumpEpoll::MessagePumpEpoll()
    : epoll_(epoll_create1(EPOLL_CLOEXEC)), wake_up_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  CHECK(epoll_.is_valid()) << "epoll_create1: " << std::strerror(errno) << " ";
  CHECK(wake_up_.is_valid()) << "eventfd: " << std::strerror(errno) << " ";
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = &g_wake_up_tag;
  CHECK(epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_up_.get(), &event) == 0)
      << "epoll_ctl: " << std::strerror(errno) << " ";
  CHECK(!g_current_pump) << "one descriptor-watching pump per thread ";
  g_current_pump = this;
}

MessagePumpEpoll::~MessagePumpEpoll() {
  for (FdWatchController* controller : controllers_) {
    // With a null pump_, the controller's own Stop() later returns at once instead of reaching
    // into a destroyed pump.
    controller->pump_ = nullptr;
    controller->interest_ = FdWatchController::kNone;
  }
  if (g_current_pump == this)
    g_current_pump = nullptr;
}

std::unique_ptr<base::MessagePump> MessagePumpEpoll::Create() {
  return std::make_unique<MessagePumpEpoll>();
}

MessagePumpEpoll* MessagePumpEpoll::Current() {
  return g_current_pump;
}

void MessagePumpEpoll::Run(Delegate* delegate) {
  // Runs can nest: the inner one starts with a fresh flag and puts the outer value back, so Quit()
  // ends only the innermost run.
  bool outer_keep_running = std::exchange(keep_running_, true);
  for (;;) {
    Delegate::NextWorkInfo next = delegate->DoWork();
    // Tasks, idle work and watchers may each call Quit(), so the flag is tested after every step;
    // otherwise the loop could go on to a wait without limit.
    if (!keep_running_)
      break;
    if (next.is_immediate) {
      // A busy task queue must not starve the descriptors: look at them without waiting.
      WaitAndDispatch(delegate, 0);
      if (!keep_running_)
        break;
      continue;
    }
    delegate->DoIdleWork();
    if (!keep_running_)
      break;
    WaitAndDispatch(delegate, TimeoutUntil(next.delayed_run_time));
    if (!keep_running_)
      break;
  }
  keep_running_ = outer_keep_running;
}

void MessagePumpEpoll::Quit() {
  keep_running_ = false;
}

void MessagePumpEpoll::ScheduleWork() {
  uint64_t one = 1;
  // EAGAIN means the counter is already non-zero: the pump wakes anyway.
  [[maybe_unused]] ssize_t written = HANDLE_EINTR(write(wake_up_.get(), &one, sizeof(one)));
}

void MessagePumpEpoll::WaitAndDispatch(Delegate* delegate, int timeout_ms) {
  epoll_event events[kMaxEventsPerWait];
  int count = HANDLE_EINTR(epoll_wait(epoll_.get(), events, kMaxEventsPerWait, timeout_ms));
  if (count < 0) {
    LOG(ERROR) << "epoll_wait: " << std::strerror(errno);
    return;
  }
  // Must precede the first callback, because Detach() finds stale entries through this list. It
  // points at the array on this stack frame, so it is popped before returning; nested calls push
  // and pop above it.
  batches_.push_back({events, count});
  for (int i = 0; i < count; ++i) {
    if (events[i].data.ptr == &g_wake_up_tag) {
      // One read resets the counter, however many ScheduleWork() calls raised it. Left unread, it
      // would make every later wait return immediately.
      uint64_t value;
      [[maybe_unused]] ssize_t read_bytes =
          HANDLE_EINTR(read(wake_up_.get(), &value, sizeof(value)));
      continue;
    }
    auto* controller = static_cast<FdWatchController*>(events[i].data.ptr);
    if (!controller)
      continue;
    uint32_t ready = events[i].events;
    // Errors and hang-ups surface to the reader (a read then reports them), or to the writer
    // when only writing is watched.
    bool error = ready & (EPOLLERR | EPOLLHUP | EPOLLRDHUP);
    // Interest is tested again here because an earlier callback may have changed it after the
    // batch was filled. A lone EPOLLHUP with read and write watched reaches only OnFdReadable().
    if ((ready & EPOLLIN || error) && (controller->interest_ & FdWatchController::kRead)) {
      delegate->WillRunNativeWork();
      controller->watcher_->OnFdReadable(controller->fd_);
      delegate->DidRunNativeWork();
      // The callback may have stopped or destroyed the controller; Detach() cleared the entry.
      controller = static_cast<FdWatchController*>(events[i].data.ptr);
      if (!controller)
        continue;
    }
    if ((ready & EPOLLOUT || (error && !(controller->interest_ & FdWatchController::kRead))) &&
        (controller->interest_ & FdWatchController::kWrite)) {
      delegate->WillRunNativeWork();
      controller->watcher_->OnFdWritable(controller->fd_);
      delegate->DidRunNativeWork();
    }
  }
  batches_.pop_back();
}

bool MessagePumpEpoll::UpdateInterest(FdWatchController* controller,
                                      uint32_t old_interest,
                                      uint32_t new_interest) {
  epoll_event event{};
  event.events = ToEpollEvents(new_interest);
  event.data.ptr = controller;
  int op;
  // Dropping to kNone deletes the registration rather than emptying its mask, since epoll reports
  // EPOLLERR and EPOLLHUP even for an empty mask. Going from kRead to kRead | kWrite is a
  // modification.
  if (old_interest == FdWatchController::kNone && new_interest != FdWatchController::kNone)
    op = EPOLL_CTL_ADD;
  else if (old_interest != FdWatchController::kNone && new_interest == FdWatchController::kNone)
    op = EPOLL_CTL_DEL;
  else if (old_interest != new_interest)
    op = EPOLL_CTL_MOD;
  else
    return true;
  if (epoll_ctl(epoll_.get(), op, controller->fd_, &event) != 0) {
    LOG(ERROR) << "epoll_ctl: " << std::strerror(errno);
    return false;
  }
  return true;
}

void MessagePumpEpoll::Detach(FdWatchController* controller) {
  controllers_.erase(controller);
  for (auto& [events, count] : batches_) {
    for (int i = 0; i < count; ++i) {
      if (events[i].data.ptr == controller)
        events[i].data.ptr = nullptr;
    }
  }
}

FdWatchController::FdWatchController() = default;

FdWatchController::~FdWatchController() {
  Stop();
}

bool FdWatchController::Watch(MessagePumpEpoll* pump,
                              int fd,
                              uint32_t interest,
                              FdWatcher* watcher) {
  CHECK(pump);
  CHECK(watcher);
  // Lets a bound controller be reused: the old registration and its undispatched events go before
  // the new descriptor is stored.
  Stop();
  pump_ = pump;
  fd_ = fd;
  watcher_ = watcher;
  pump_->controllers_.insert(this);
  return SetInterest(interest);
}

bool FdWatchController::SetInterest(uint32_t interest) {
  if (!pump_)
    return false;
  if (!pump_->UpdateInterest(this, interest_, interest))
    return false;
  // Stored only after success, because UpdateInterest() chooses between add, modify and delete
  // from this value.
  interest_ = interest;
  return true;
}

void FdWatchController::Stop() {
  if (!pump_)
    return;
  // Comes first because the removal still needs pump_ and fd_.
  SetInterest(kNone);
  pump_->Detach(this);
  pump_ = nullptr;
  fd_ = -1;
  watcher_ = nullptr;
}

}  // namespace ipc
