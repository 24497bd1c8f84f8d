// Bodies that move while a transaction runs (http_transaction.h), in both directions, each with
// back-pressure so that neither side holds more than a bounded amount in memory:
//
//   BodyPacer            a response body streamed to a consumer that takes its chunks at its own
//                        pace: the transfer hands chunks over while fewer than the pacer's window
//                        of bytes wait unconsumed, and stops reading from its socket otherwise,
//                        until the consumer says it consumed enough (Consumed()).
//   StreamedUploadBody   a request body that is produced while the request is sent (a chunked
//                        data pipe's, whose length is known only at its end): the transfer reads
//                        the pipe's consumer end as bytes arrive and sends them with chunked
//                        transfer coding; an empty pipe holds the transfer's sending back until
//                        more arrives. The body ends when the pipe's producer closed and the
//                        size its owner learnt (SetSize()) matches what was sent; a size that
//                        does not, or an error in its place, fails the transaction with
//                        ERR_FAILED or that error.
//
//   auto body = std::make_shared<net::StreamedUploadBody>(std::move(consumer));
//   getter.GetSize(base::BindOnce(&net::StreamedUploadBody::SetSize, body));
//   request.streamed_body = body;
//
// Ownership: shared by the owner and the transfer. Threading: the owner's calls on the sequence
// that made the object (which must have a current default task runner); the transfer's on the
// network thread. The two meet only through atomics and posted tasks.
#ifndef ENGINE_NET_STREAMED_BODY_H_
#define ENGINE_NET_STREAMED_BODY_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/base/task_runner.h"
#include "engine/ipc/data_pipe.h"

namespace net {

class BodyPacer {
 public:
  // What a streamed response body may hold unconsumed before its transfer waits.
  static constexpr size_t kDefaultWindow = 1u << 20;

  explicit BodyPacer(size_t window = kDefaultWindow);
  BodyPacer(const BodyPacer&) = delete;
  BodyPacer& operator=(const BodyPacer&) = delete;

  // Consumer, any thread: `bytes` handed over earlier were taken; a transfer that waits for room
  // goes on.
  void Consumed(size_t bytes);

  // The transfer's, on the network thread.
  bool IsFull() const;
  void Handed(size_t bytes);
  // The transfer waits (it returned a pause to its transport); Consumed() then wakes the loop.
  void MarkWaiting() { waiting_.store(true, std::memory_order_release); }
  // Whether a waiting transfer may go on; clears the wait when it may.
  bool TakeResume();

 private:
  const size_t window_;
  std::atomic<uint64_t> handed_{0};
  std::atomic<uint64_t> consumed_{0};
  std::atomic<bool> waiting_{false};
};

class StreamedUploadBody : public std::enable_shared_from_this<StreamedUploadBody> {
 public:
  // What a read of the body answers the transfer.
  enum class ReadResult { kBytes, kWait, kEnd, kFailed };

  explicit StreamedUploadBody(ipc::DataPipeConsumer consumer);
  StreamedUploadBody(const StreamedUploadBody&) = delete;
  StreamedUploadBody& operator=(const StreamedUploadBody&) = delete;
  ~StreamedUploadBody();

  // Owner: the body's total size, or an error status (size 0) that ends it with that error.
  // Only the first answer counts.
  void SetSize(int32_t status, uint64_t size);

  // The transfer's, on the network thread: reads up to `capacity` bytes into `buffer` (`*read`
  // gets the count). kWait: nothing yet; the transfer pauses and TakeResume() says when to try
  // again. kFailed: error() says why.
  ReadResult Read(char* buffer, size_t capacity, size_t* read);
  bool TakeResume();
  int error() const { return error_.load(std::memory_order_acquire); }
  uint64_t bytes_sent() const { return bytes_sent_; }

 private:
  // Owner's sequence: watches the pipe until it has bytes or closes, then lets the transfer go
  // on.
  void WatchPipe();
  void OnPipeReady(ipc::DataPipeResult result);
  void Resume();

  std::shared_ptr<base::SequencedTaskRunner> owner_runner_;
  ipc::DataPipeConsumer consumer_;
  // Owner's sequence only.
  std::unique_ptr<ipc::DataPipeWatcher> watcher_;

  // Network thread only.
  uint64_t bytes_sent_ = 0;
  bool pipe_closed_ = false;

  static constexpr int32_t kSizePending = 1;
  std::atomic<int32_t> size_status_{kSizePending};
  std::atomic<uint64_t> size_{0};
  std::atomic<int> error_{0};
  std::atomic<bool> resume_{false};
};

}  // namespace net

#endif  // ENGINE_NET_STREAMED_BODY_H_
