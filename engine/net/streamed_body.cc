/*
 * Keeps a network transfer in step with the other end of a body through atomic counters and flags.
 * For a response, BodyPacer compares the bytes handed over with those consumed and wakes the
 * transfer once there is room. For an upload, Read() drains the pipe on the network thread, and
 * when it is dry a watch on the owner's sequence leads back to Resume(). The end of an upload
 * needs both a closed pipe and the size from SetSize(), in either order.
 */
#include "engine/net/streamed_body.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/net/http_transaction.h"
#include "engine/net/net_errors.h"

namespace net {

BodyPacer::BodyPacer(size_t window) : window_(window) {}

void BodyPacer::Consumed(size_t bytes) {
  consumed_.fetch_add(bytes, std::memory_order_acq_rel);
  // The count is raised first, so that IsFull() sees the room just made; the loop is woken only
  // for a transfer that waits and can now go on.
  if (waiting_.load(std::memory_order_acquire) && !IsFull())
    WakeTransferLoop();
}

// Both totals only grow. With a window of 1048576, 1500000 handed and 400000 consumed leave
// 1100000 waiting, which is full; at 500000 consumed it is not. More consumed than handed would
// wrap around and look full.
bool BodyPacer::IsFull() const {
  return handed_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_acquire) >=
         window_;
}

void BodyPacer::Handed(size_t bytes) {
  handed_.fetch_add(bytes, std::memory_order_acq_rel);
}

bool BodyPacer::TakeResume() {
  if (!waiting_.load(std::memory_order_acquire) || IsFull())
    return false;
  waiting_.store(false, std::memory_order_release);
  return true;
}

StreamedUploadBody::StreamedUploadBody(ipc::DataPipeConsumer consumer)
    : owner_runner_(base::SequencedTaskRunner::GetCurrentDefault()),
      consumer_(std::move(consumer)) {}

StreamedUploadBody::~StreamedUploadBody() = default;

void StreamedUploadBody::SetSize(int32_t status, uint64_t size) {
  if (size_status_.load(std::memory_order_acquire) != kSizePending)
    return;
  // The size is stored before the status that announces it: Read() loads them the other way round
  // and so never pairs a final status with an old size.
  size_.store(size, std::memory_order_release);
  size_status_.store(status, std::memory_order_release);
  Resume();
}

StreamedUploadBody::ReadResult StreamedUploadBody::Read(char* buffer,
                                                        size_t capacity,
                                                        size_t* read) {
  *read = 0;
  if (!pipe_closed_) {
    size_t count = capacity;
    switch (consumer_.ReadData(buffer, &count)) {
      case ipc::DataPipeResult::kOk:
        bytes_sent_ += count;
        *read = count;
        return ReadResult::kBytes;
      case ipc::DataPipeResult::kShouldWait:
        // The watcher belongs to the owner's sequence, so the watch is posted there. The task
        // holds a reference that keeps the body alive until it runs.
        owner_runner_->PostTask(FROM_HERE,
                                base::BindOnce(&StreamedUploadBody::WatchPipe, shared_from_this()));
        return ReadResult::kWait;
      default:
        // The producer closed and everything it wrote was read.
        pipe_closed_ = true;
        break;
    }
  }
  // Whether the body is whole is for its size to say, which may come after the pipe closed.
  const int32_t status = size_status_.load(std::memory_order_acquire);
  if (status == kSizePending)
    return ReadResult::kWait;
  if (status != OK) {
    error_.store(status, std::memory_order_release);
    return ReadResult::kFailed;
  }
  // A producer that stops early closes the pipe too: 60 bytes sent of an announced 100 must fail,
  // not pass for a whole body.
  if (size_.load(std::memory_order_acquire) != bytes_sent_) {
    error_.store(ERR_FAILED, std::memory_order_release);
    return ReadResult::kFailed;
  }
  return ReadResult::kEnd;
}

bool StreamedUploadBody::TakeResume() {
  return resume_.exchange(false, std::memory_order_acq_rel);
}

void StreamedUploadBody::WatchPipe() {
  watcher_ = std::make_unique<ipc::DataPipeWatcher>(owner_runner_);
  // The body owns the watcher, so a strong reference in its callback would be a cycle.
  std::weak_ptr<StreamedUploadBody> self = weak_from_this();
  watcher_->Watch(consumer_,
                  base::BindRepeating(
                      [](std::weak_ptr<StreamedUploadBody> self, ipc::DataPipeResult result) {
                        if (std::shared_ptr<StreamedUploadBody> body = self.lock())
                          body->OnPipeReady(result);
                      },
                      self));
}

void StreamedUploadBody::OnPipeReady(ipc::DataPipeResult) {
  // The transfer reads again; it asks for another watch when the pipe runs dry.
  watcher_.reset();
  Resume();
}

void StreamedUploadBody::Resume() {
  // Set before the wake, so that the woken loop finds it in TakeResume().
  resume_.store(true, std::memory_order_release);
  WakeTransferLoop();
}

}  // namespace net
