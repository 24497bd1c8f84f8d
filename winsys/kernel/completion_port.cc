/*
 * Models a completion port as a locked queue of packets with a condition variable for the threads
 * that wait on it. Posting adds at the back and wakes one waiter; getting takes from the front, or
 * sleeps until a packet, the deadline or the closing of the port. The public functions turn the
 * handle into a shared pointer first, so the port outlives a wait even if its handle is closed
 * meanwhile.
 */
#include "winsys/kernel/completion_port.h"

#include <deque>

#include "engine/base/condition_variable.h"
#include "engine/base/lock.h"
#include "engine/base/time.h"
#include "winsys/kernel/kernel_object.h"
#include "winsys/testing/kernel_testing.h"

namespace winsys {

namespace {

struct Packet {
  DWORD bytes_transferred;
  ULONG_PTR completion_key;
  OVERLAPPED* overlapped;
};

class CompletionPort : public internal::KernelObject {
 public:
  static constexpr internal::ObjectKind kKind = internal::ObjectKind::kCompletionPort;

  explicit CompletionPort(DWORD concurrency) : concurrency_(concurrency) {}

  // internal::KernelObject:
  internal::ObjectKind kind() const override { return kKind; }
  void OnHandleClosed() override {
    base::AutoLock hold(lock_);
    closed_ = true;
    // Every waiter has to see closed_; waking just one would leave the others asleep.
    packet_arrived_.Broadcast();
  }

  void Post(const Packet& packet) {
    base::AutoLock hold(lock_);
    packets_.push_back(packet);
    packet_arrived_.Signal();
  }

  // False with the last error set when no packet came.
  bool Take(DWORD timeout_ms, Packet* packet) {
    base::AutoLock hold(lock_);
    // Fixed once, so a wakeup without a packet does not lengthen the wait. With INFINITE the value
    // is not used.
    const base::TimeTicks deadline =
        base::TimeTicks::Now() + base::TimeDelta::FromMilliseconds(timeout_ms);
    // Tested again after each wakeup, since another thread may have taken the packet first.
    while (packets_.empty() && !closed_) {
      if (timeout_ms == INFINITE) {
        packet_arrived_.Wait();
        continue;
      }
      // A timeout of 0 leaves here on the first pass, which makes the call a poll.
      if (base::TimeTicks::Now() >= deadline)
        break;
      packet_arrived_.TimedWaitUntil(deadline);
    }
    // Comes before the queue check: a port closed with three packets left reports
    // ERROR_ABANDONED_WAIT_0 and hands out none of them.
    if (closed_) {
      SetLastError(ERROR_ABANDONED_WAIT_0);
      return false;
    }
    if (packets_.empty()) {
      SetLastError(WAIT_TIMEOUT);
      return false;
    }
    *packet = packets_.front();
    packets_.pop_front();
    return true;
  }

  DWORD concurrency() const { return concurrency_; }
  size_t queued() {
    base::AutoLock hold(lock_);
    return packets_.size();
  }

 private:
  const DWORD concurrency_;
  base::Lock lock_;
  base::ConditionVariable packet_arrived_{&lock_};
  std::deque<Packet> packets_;
  bool closed_ = false;
};

}  // namespace

HANDLE CreateIoCompletionPort(HANDLE file_handle,
                              HANDLE existing_port,
                              ULONG_PTR completion_key,
                              DWORD concurrency) {
  // Only the form that makes a new port is accepted, so the completion key plays no part here.
  if (file_handle != INVALID_HANDLE_VALUE || existing_port) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return internal::AddHandle(std::make_shared<CompletionPort>(concurrency));
}

bool GetQueuedCompletionStatus(HANDLE port,
                               DWORD* bytes_transferred,
                               ULONG_PTR* completion_key,
                               OVERLAPPED** overlapped,
                               DWORD timeout_ms) {
  *overlapped = nullptr;
  std::shared_ptr<CompletionPort> queue = internal::LookUpHandleAs<CompletionPort>(port);
  if (!queue)
    return false;
  Packet packet;
  // On failure the byte count and key stay as the caller had them; only the overlapped pointer has
  // been nulled.
  if (!queue->Take(timeout_ms, &packet))
    return false;
  *bytes_transferred = packet.bytes_transferred;
  *completion_key = packet.completion_key;
  *overlapped = packet.overlapped;
  return true;
}

bool PostQueuedCompletionStatus(HANDLE port,
                                DWORD bytes_transferred,
                                ULONG_PTR completion_key,
                                OVERLAPPED* overlapped) {
  std::shared_ptr<CompletionPort> queue = internal::LookUpHandleAs<CompletionPort>(port);
  if (!queue)
    return false;
  // The overlapped pointer is carried as a plain value and not dereferenced, so it may be null.
  queue->Post({bytes_transferred, completion_key, overlapped});
  return true;
}

namespace testing {

bool GetCompletionPortConcurrency(HANDLE port, DWORD* concurrency) {
  std::shared_ptr<CompletionPort> queue = internal::LookUpHandleAs<CompletionPort>(port);
  if (!queue)
    return false;
  *concurrency = queue->concurrency();
  return true;
}

size_t QueuedCompletionPacketCount(HANDLE port) {
  std::shared_ptr<CompletionPort> queue = internal::LookUpHandleAs<CompletionPort>(port);
  // 0 means either an empty queue or a handle that is not a port.
  return queue ? queue->queued() : 0;
}

size_t OpenHandleCount() {
  return internal::OpenHandleCount();
}

}  // namespace testing

}  // namespace winsys
