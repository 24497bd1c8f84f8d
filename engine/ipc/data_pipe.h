// Data pipes: a one-way byte stream with a fixed capacity, between a producer and a consumer,
// for bodies that are too large or too slow to travel as one message (responses being
// streamed, for instance).
//
//   ipc::DataPipeProducer producer;
//   ipc::DataPipeConsumer consumer;
//   ipc::CreateDataPipe(64 * 1024, &producer, &consumer);
//   size_t size = body.size();
//   producer.WriteData(body.data(), &size);       // kShouldWait when full
//   ipc::DataPipeWatcher watcher;
//   watcher.Watch(consumer, base::BindRepeating(&OnReadable));
//
// Writes and reads are plain (copying) or two-phase (Begin gives a contiguous region of the
// buffer, End says how much of it was used). Results: kOk; kShouldWait (full, or empty while the
// producer is open); kFailedPrecondition (the other end is closed: nothing can be written, or
// nothing is left to read); kInvalidArgument; kBusy (a two-phase operation is in progress);
// kOutOfRange (an all-or-none request larger than could ever fit or be read).
//
// The two ends share memory: a data pipe joins two threads of one process. (It cannot travel in
// a message to another process.)
//
// Threading: each end is used on one thread at a time; the two ends may be on different
// threads. A watcher runs its callback on its sequence.
#ifndef ENGINE_IPC_DATA_PIPE_H_
#define ENGINE_IPC_DATA_PIPE_H_

#include <cstddef>
#include <memory>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"

namespace ipc {

enum class DataPipeResult {
  kOk,
  kShouldWait,
  kFailedPrecondition,
  kInvalidArgument,
  kBusy,
  kOutOfRange,
};

// "ok", "should wait", "failed precondition" and so on, for logs.
const char* DataPipeResultToString(DataPipeResult result);

inline constexpr size_t kMaxDataPipeCapacity = 256 * 1024 * 1024;

namespace internal {
class DataPipeState;
}  // namespace internal

class DataPipeProducer {
 public:
  DataPipeProducer();
  DataPipeProducer(DataPipeProducer&&) noexcept;
  DataPipeProducer& operator=(DataPipeProducer&&) noexcept;
  // Closes this end.
  ~DataPipeProducer();

  bool is_valid() const { return state_ != nullptr; }
  size_t capacity() const;

  // Writes up to `*num_bytes` (all of them or none with `all_or_none`); `*num_bytes` gets the
  // count written.
  DataPipeResult WriteData(const void* data, size_t* num_bytes, bool all_or_none = false);
  DataPipeResult BeginWrite(void** buffer, size_t* buffer_num_bytes);
  DataPipeResult EndWrite(size_t num_bytes_written);
  // The consumer then reads what is left and sees kFailedPrecondition after it.
  void Close();

 private:
  friend bool CreateDataPipe(size_t, DataPipeProducer*, class DataPipeConsumer*);
  friend class DataPipeWatcher;
  std::shared_ptr<internal::DataPipeState> state_;
};

class DataPipeConsumer {
 public:
  DataPipeConsumer();
  DataPipeConsumer(DataPipeConsumer&&) noexcept;
  DataPipeConsumer& operator=(DataPipeConsumer&&) noexcept;
  ~DataPipeConsumer();

  bool is_valid() const { return state_ != nullptr; }
  size_t AvailableBytes() const;

  DataPipeResult ReadData(void* data, size_t* num_bytes, bool all_or_none = false);
  DataPipeResult BeginRead(const void** buffer, size_t* buffer_num_bytes);
  DataPipeResult EndRead(size_t num_bytes_read);
  void Close();

 private:
  friend bool CreateDataPipe(size_t, DataPipeProducer*, DataPipeConsumer*);
  friend class DataPipeWatcher;
  std::shared_ptr<internal::DataPipeState> state_;
};

// False (ends left invalid) for a capacity of 0 or above kMaxDataPipeCapacity.
bool CreateDataPipe(size_t capacity, DataPipeProducer* producer, DataPipeConsumer* consumer);

// Calls back on its sequence whenever the watched end is ready: a consumer with bytes to read, a
// producer with room to write (result kOk), or an end whose peer closed for good (result
// kFailedPrecondition, told once). After each callback it watches again, so a callback that
// leaves the end ready is called again (from a new task).
class DataPipeWatcher {
 public:
  using Callback = base::RepeatingCallback<void(DataPipeResult result)>;

  explicit DataPipeWatcher(std::shared_ptr<base::SequencedTaskRunner> task_runner = nullptr);
  DataPipeWatcher(const DataPipeWatcher&) = delete;
  DataPipeWatcher& operator=(const DataPipeWatcher&) = delete;
  ~DataPipeWatcher();

  // The end must stay open while watched (or Cancel() first). One end per watcher.
  bool Watch(const DataPipeConsumer& consumer, Callback callback);
  bool Watch(const DataPipeProducer& producer, Callback callback);
  void Cancel();
  // From Watch() until Cancel() (also after a closed peer was told).
  bool IsWatching() const { return core_ != nullptr; }

 private:
  friend class internal::DataPipeState;
  struct Core;
  bool Start(const std::shared_ptr<internal::DataPipeState>& state,
             bool readable,
             Callback callback);

  const std::shared_ptr<base::SequencedTaskRunner> task_runner_;
  std::shared_ptr<Core> core_;
  std::shared_ptr<internal::DataPipeState> state_;
};

}  // namespace ipc

#endif  // ENGINE_IPC_DATA_PIPE_H_
