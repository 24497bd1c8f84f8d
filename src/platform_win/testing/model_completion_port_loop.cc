/*
 * Models an event loop on a real completion port, with timers measured against now_ms_ and not the
 * system clock. StartTimer() and InitAsync() count a new handle and post an empty packet, which
 * wakes a thread waiting on the port so that it can ask BackendTimeout() again. RunOnce() drains
 * the port and then retires the due timers.
 */
#include "src/platform_win/testing/model_completion_port_loop.h"

#include <algorithm>

namespace brindlex::testing {

namespace {

void PostEmptyWakeup(winsys::HANDLE port) {
  winsys::PostQueuedCompletionStatus(port, 0, 0, nullptr);
}

}  // namespace

ModelCompletionPortLoop::ModelCompletionPortLoop()
    : port_(winsys::CreateIoCompletionPort(winsys::INVALID_HANDLE_VALUE, nullptr, 0, 1)) {}

ModelCompletionPortLoop::~ModelCompletionPortLoop() {
  winsys::CloseHandle(port_);
}

int ModelCompletionPortLoop::BackendTimeout() const {
  if (stopped_ || (active_handles_ == 0 && active_requests_ == 0))
    return 0;
  base::AutoLock hold(timers_lock_);
  if (timers_.empty())
    return -1;
  // With now_ms_ at 100 and the first timer due at 130 the wait is 30. An overdue timer gives 0,
  // since a negative number would read as the endless wait of -1.
  return std::max(0, timers_.begin()->first - now_ms_);
}

void ModelCompletionPortLoop::SendAsyncWakeup() {
  winsys::PostQueuedCompletionStatus(port_, 0, 0, &async_overlapped_);
}

void ModelCompletionPortLoop::StartTimer(int due_in_ms) {
  {
    base::AutoLock hold(timers_lock_);
    timers_.emplace(now_ms_ + due_in_ms, 0);
  }
  ++active_handles_;
  PostEmptyWakeup(port_);
}

void ModelCompletionPortLoop::InitAsync() {
  ++active_handles_;
  PostEmptyWakeup(port_);
}

int ModelCompletionPortLoop::RunOnce() {
  int dispatched = 0;
  for (;;) {
    winsys::DWORD bytes;
    winsys::ULONG_PTR key;
    winsys::OVERLAPPED* overlapped = nullptr;
    if (!winsys::GetQueuedCompletionStatus(port_, &bytes, &key, &overlapped, 0))
      break;
    // Empty wakeups carry no OVERLAPPED and are not counted; the packet of SendAsyncWakeup()
    // carries one and is.
    if (!overlapped)
      continue;
    dispatched_.push_back(overlapped);
    ++dispatched;
  }
  base::AutoLock hold(timers_lock_);
  while (!timers_.empty() && timers_.begin()->first <= now_ms_) {
    timers_.erase(timers_.begin());
    --active_handles_;
  }
  return dispatched;
}

}  // namespace brindlex::testing
