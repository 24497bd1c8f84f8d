/*
 * Moves bytes from one producer to one consumer through a fixed-size ring buffer in memory, and
 * tells watchers when an end can make progress. Both ends share one DataPipeState, whose lock
 * guards the buffer, the open flags and the watcher list; the public classes check arguments and
 * forward to it. Data is either copied in one call or handled in place between a Begin and an End
 * call. Each change of state goes through NotifyLocked, which only posts tasks, so watcher
 * callbacks run later on their own sequence and without the lock.
 */
#include "engine/ipc/data_pipe.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/logging.h"

namespace ipc {

// Shared by the watcher, the pipe's list and posted tasks, so a callback may destroy its watcher
// while it is still running.
struct DataPipeWatcher::Core {
  std::shared_ptr<base::SequencedTaskRunner> task_runner;
  Callback callback;
  // True watches the consumer end for data, false the producer end for room.
  bool readable = true;
  // Guarded by the pipe's lock.
  bool armed = true;
  bool cancelled = false;
  // Set once the closed result is about to be delivered. It stops further posts, since that
  // condition would otherwise hold for good.
  bool told_closed = false;
};

namespace internal {

// The ring buffer and the state of both ends. Every member is guarded by `lock`.
class DataPipeState : public std::enable_shared_from_this<DataPipeState> {
 public:
  explicit DataPipeState(size_t capacity) : buffer_(capacity) {}

  size_t capacity() const { return buffer_.size(); }

  // Copies as much as fits and returns the count in `num_bytes`; with `all_or_none` it copies
  // everything or nothing. A request above the capacity is out of range because waiting could
  // never make room for it.
  DataPipeResult Write(const void* data, size_t* num_bytes, bool all_or_none) {
    base::AutoLock hold(lock_);
    if (!consumer_open_)
      return DataPipeResult::kFailedPrecondition;
    if (in_write_)
      return DataPipeResult::kBusy;
    if (all_or_none && *num_bytes > capacity())
      return DataPipeResult::kOutOfRange;
    size_t room = capacity() - size_;
    if (room == 0 || (all_or_none && *num_bytes > room))
      return DataPipeResult::kShouldWait;
    size_t count = std::min(room, *num_bytes);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    size_t written = 0;
    // Takes at most two rounds, split at the buffer's end. With capacity 8, read position 6 and no
    // data, 5 bytes go as 2 at index 6 and then 3 at index 0. `size_` grows inside the loop
    // because the next position is worked out from it.
    while (written < count) {
      size_t at = (read_pos_ + size_) % capacity();
      size_t chunk = std::min(count - written, capacity() - at);
      std::memcpy(buffer_.data() + at, source + written, chunk);
      size_ += chunk;
      written += chunk;
    }
    *num_bytes = count;
    NotifyLocked();
    return DataPipeResult::kOk;
  }

  DataPipeResult BeginWrite(void** buffer, size_t* num_bytes) {
    base::AutoLock hold(lock_);
    if (!consumer_open_)
      return DataPipeResult::kFailedPrecondition;
    if (in_write_)
      return DataPipeResult::kBusy;
    if (size_ == capacity())
      return DataPipeResult::kShouldWait;
    // The free region after the data, up to the buffer's end or, once wrapped, to the data.
    bool wrapped = read_pos_ + size_ >= capacity();
    // With capacity 8 and read position 6, 1 byte of data gives the region 7 to 8, and 4 bytes
    // give 2 to 6. An empty pipe at position 6 lends only 2 bytes although 8 are free, so a second
    // round may be needed.
    size_t at = (read_pos_ + size_) % capacity();
    size_t end = wrapped ? read_pos_ : capacity();
    *buffer = buffer_.data() + at;
    *num_bytes = end - at;
    // The caller fills the region without the lock. Other writes are refused meanwhile, and
    // `size_` is left alone so the consumer cannot see unfinished bytes.
    in_write_ = true;
    write_region_ = end - at;
    return DataPipeResult::kOk;
  }

  DataPipeResult EndWrite(size_t num_bytes) {
    base::AutoLock hold(lock_);
    if (!in_write_)
      return DataPipeResult::kFailedPrecondition;
    // Too large a count leaves the write open, so the caller can end it again with a valid one.
    if (num_bytes > write_region_)
      return DataPipeResult::kInvalidArgument;
    in_write_ = false;
    size_ += num_bytes;
    NotifyLocked();
    return DataPipeResult::kOk;
  }

  DataPipeResult Read(void* data, size_t* num_bytes, bool all_or_none) {
    base::AutoLock hold(lock_);
    if (in_read_)
      return DataPipeResult::kBusy;
    // A closed producer counts only once the buffer is empty, so bytes written before the close
    // can still be read.
    if (size_ == 0)
      return producer_open_ ? DataPipeResult::kShouldWait : DataPipeResult::kFailedPrecondition;
    if (all_or_none && *num_bytes > size_) {
      // Waiting cannot help when the request exceeds the capacity or no more data will come. The
      // bytes that are left can still be read without `all_or_none`.
      if (*num_bytes > capacity() || !producer_open_)
        return DataPipeResult::kOutOfRange;
      return DataPipeResult::kShouldWait;
    }
    size_t count = std::min(size_, *num_bytes);
    uint8_t* target = static_cast<uint8_t*>(data);
    size_t copied = 0;
    // With capacity 8, read position 6 and 5 bytes stored, a read of 4 takes 2 at index 6 and 2 at
    // index 0, leaving position 2 and size 1.
    while (copied < count) {
      size_t chunk = std::min(count - copied, capacity() - read_pos_);
      std::memcpy(target + copied, buffer_.data() + read_pos_, chunk);
      read_pos_ = (read_pos_ + chunk) % capacity();
      size_ -= chunk;
      copied += chunk;
    }
    *num_bytes = count;
    NotifyLocked();
    return DataPipeResult::kOk;
  }

  DataPipeResult BeginRead(const void** buffer, size_t* num_bytes) {
    base::AutoLock hold(lock_);
    if (in_read_)
      return DataPipeResult::kBusy;
    if (size_ == 0)
      return producer_open_ ? DataPipeResult::kShouldWait : DataPipeResult::kFailedPrecondition;
    *buffer = buffer_.data() + read_pos_;
    *num_bytes = std::min(size_, capacity() - read_pos_);
    // The lent bytes stay counted in `size_` until EndRead, so writes, which are still allowed,
    // cannot overwrite them. Only the part up to the buffer's end is lent; wrapped data needs
    // another round.
    in_read_ = true;
    read_region_ = *num_bytes;
    return DataPipeResult::kOk;
  }

  DataPipeResult EndRead(size_t num_bytes) {
    base::AutoLock hold(lock_);
    if (!in_read_)
      return DataPipeResult::kFailedPrecondition;
    if (num_bytes > read_region_)
      return DataPipeResult::kInvalidArgument;
    in_read_ = false;
    // Fewer bytes than were lent may be consumed; the rest stay at the front for the next read.
    read_pos_ = (read_pos_ + num_bytes) % capacity();
    size_ -= num_bytes;
    NotifyLocked();
    return DataPipeResult::kOk;
  }

  size_t Available() {
    base::AutoLock hold(lock_);
    return size_;
  }

  void CloseProducer() {
    base::AutoLock hold(lock_);
    producer_open_ = false;
    // An unfinished in-place write is abandoned, and its bytes never become readable.
    in_write_ = false;
    NotifyLocked();
  }

  void CloseConsumer() {
    base::AutoLock hold(lock_);
    consumer_open_ = false;
    in_read_ = false;
    // Unread data is discarded, as no one is left to read it.
    size_ = 0;
    NotifyLocked();
  }

  void AddWatcher(std::shared_ptr<DataPipeWatcher::Core> core) {
    base::AutoLock hold(lock_);
    watchers_.push_back(core);
    core->armed = true;
    // A condition that already holds is reported too, so a watcher added after the data arrived
    // does not miss it.
    NotifyLocked();
  }

  void RemoveWatcher(const std::shared_ptr<DataPipeWatcher::Core>& core) {
    base::AutoLock hold(lock_);
    // A task already posted cannot be recalled; it finds this flag in Fire and skips the callback.
    core->cancelled = true;
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), core), watchers_.end());
  }

  // On the watcher's sequence.
  void Fire(const std::shared_ptr<DataPipeWatcher::Core>& core) {
    DataPipeResult result;
    {
      base::AutoLock hold(lock_);
      // The state may have changed since the task was posted, for instance because the data was
      // read meanwhile. The condition is therefore tested again, and a stale task just arms the
      // watcher anew.
      if (core->cancelled || !ReadinessLocked(*core, &result))
        return RearmLocked(core);
      if (result == DataPipeResult::kFailedPrecondition)
        core->told_closed = true;
    }
    // Runs without the lock, since the callback will typically read, write or cancel, and those
    // calls take it. The watcher stays disarmed meanwhile, so changes made by the callback post
    // nothing yet.
    core->callback.Run(result);
    base::AutoLock hold(lock_);
    // Posts again if the condition still holds, so a callback that reads only part of the data is
    // called once more.
    RearmLocked(core);
  }

 private:
  // True when the watched condition holds; `result` says which.
  bool ReadinessLocked(const DataPipeWatcher::Core& core, DataPipeResult* result) const {
    if (core.readable) {
      // An open in-place read hides the data from the watcher; EndRead notifies again.
      if (size_ > 0 && !in_read_) {
        *result = DataPipeResult::kOk;
        return true;
      }
      // Closing is reported only after the data is drained, so a reader is not told to stop while
      // bytes remain.
      if (!producer_open_ && size_ == 0) {
        *result = DataPipeResult::kFailedPrecondition;
        return true;
      }
      return false;
    }
    // Checked before room, because free space is of no use once the consumer is gone.
    if (!consumer_open_) {
      *result = DataPipeResult::kFailedPrecondition;
      return true;
    }
    if (size_ < capacity() && !in_write_) {
      *result = DataPipeResult::kOk;
      return true;
    }
    return false;
  }

  void RearmLocked(const std::shared_ptr<DataPipeWatcher::Core>& core) {
    if (core->cancelled || core->told_closed)
      return;
    core->armed = true;
    MaybePostLocked(core);
  }

  void MaybePostLocked(const std::shared_ptr<DataPipeWatcher::Core>& core) {
    DataPipeResult result;
    if (!core->armed || core->cancelled || core->told_closed || !ReadinessLocked(*core, &result))
      return;
    // Disarming before the post keeps at most one task per watcher outstanding, however many
    // writes come before it runs.
    core->armed = false;
    // A weak reference keeps a waiting task from holding the buffer alive after both ends and the
    // watcher have let go.
    std::weak_ptr<DataPipeState> weak = weak_from_this();
    core->task_runner->PostTask(
        FROM_HERE,
        base::BindOnce(
            [](std::weak_ptr<DataPipeState> weak, std::shared_ptr<DataPipeWatcher::Core> core) {
              if (std::shared_ptr<DataPipeState> state = weak.lock())
                state->Fire(core);
            },
            weak, core));
  }

  void NotifyLocked() {
    for (const auto& core : watchers_)
      MaybePostLocked(core);
  }

  base::Lock lock_;
  std::vector<uint8_t> buffer_;
  size_t read_pos_ = 0;
  size_t size_ = 0;
  bool producer_open_ = true;
  bool consumer_open_ = true;
  bool in_write_ = false;
  bool in_read_ = false;
  size_t write_region_ = 0;
  size_t read_region_ = 0;
  std::vector<std::shared_ptr<DataPipeWatcher::Core>> watchers_;
};

}  // namespace internal

const char* DataPipeResultToString(DataPipeResult result) {
  switch (result) {
    case DataPipeResult::kOk:
      return "ok";
    case DataPipeResult::kShouldWait:
      return "should wait";
    case DataPipeResult::kFailedPrecondition:
      return "failed precondition";
    case DataPipeResult::kInvalidArgument:
      return "invalid argument";
    case DataPipeResult::kBusy:
      return "busy";
    case DataPipeResult::kOutOfRange:
      return "out of range";
  }
  return "unknown";
}

bool CreateDataPipe(size_t capacity, DataPipeProducer* producer, DataPipeConsumer* consumer) {
  // Both outputs are closed before the capacity is checked, so a failed call also ends whatever
  // pipes they held.
  producer->Close();
  consumer->Close();
  if (capacity == 0 || capacity > kMaxDataPipeCapacity)
    return false;
  auto state = std::make_shared<internal::DataPipeState>(capacity);
  producer->state_ = state;
  consumer->state_ = std::move(state);
  return true;
}

DataPipeProducer::DataPipeProducer() = default;
DataPipeProducer::DataPipeProducer(DataPipeProducer&&) noexcept = default;
DataPipeProducer& DataPipeProducer::operator=(DataPipeProducer&& other) noexcept {
  if (this != &other) {
    // Closing first tells the old pipe's consumer that its producer is gone; merely replacing the
    // pointer would leave it waiting. The self-assignment check above keeps this from closing the
    // very pipe being moved.
    Close();
    state_ = std::move(other.state_);
  }
  return *this;
}
DataPipeProducer::~DataPipeProducer() {
  Close();
}

size_t DataPipeProducer::capacity() const {
  return state_ ? state_->capacity() : 0;
}

DataPipeResult DataPipeProducer::WriteData(const void* data, size_t* num_bytes, bool all_or_none) {
  // Null data is accepted only with a count of zero.
  if (!state_ || !num_bytes || (!data && *num_bytes))
    return DataPipeResult::kInvalidArgument;
  return state_->Write(data, num_bytes, all_or_none);
}

DataPipeResult DataPipeProducer::BeginWrite(void** buffer, size_t* buffer_num_bytes) {
  if (!state_ || !buffer || !buffer_num_bytes)
    return DataPipeResult::kInvalidArgument;
  return state_->BeginWrite(buffer, buffer_num_bytes);
}

DataPipeResult DataPipeProducer::EndWrite(size_t num_bytes_written) {
  if (!state_)
    return DataPipeResult::kInvalidArgument;
  return state_->EndWrite(num_bytes_written);
}

void DataPipeProducer::Close() {
  // Moving the pointer out makes a second Close do nothing. The local reference also keeps the
  // state, and the lock inside it, alive until CloseProducer has returned.
  if (std::shared_ptr<internal::DataPipeState> state = std::move(state_))
    state->CloseProducer();
}

DataPipeConsumer::DataPipeConsumer() = default;
DataPipeConsumer::DataPipeConsumer(DataPipeConsumer&&) noexcept = default;
DataPipeConsumer& DataPipeConsumer::operator=(DataPipeConsumer&& other) noexcept {
  if (this != &other) {
    // As with the producer, the old pipe's other end has to hear of the close before the pointer
    // is replaced.
    Close();
    state_ = std::move(other.state_);
  }
  return *this;
}
DataPipeConsumer::~DataPipeConsumer() {
  Close();
}

size_t DataPipeConsumer::AvailableBytes() const {
  return state_ ? state_->Available() : 0;
}

DataPipeResult DataPipeConsumer::ReadData(void* data, size_t* num_bytes, bool all_or_none) {
  if (!state_ || !num_bytes || (!data && *num_bytes))
    return DataPipeResult::kInvalidArgument;
  return state_->Read(data, num_bytes, all_or_none);
}

DataPipeResult DataPipeConsumer::BeginRead(const void** buffer, size_t* buffer_num_bytes) {
  if (!state_ || !buffer || !buffer_num_bytes)
    return DataPipeResult::kInvalidArgument;
  return state_->BeginRead(buffer, buffer_num_bytes);
}

DataPipeResult DataPipeConsumer::EndRead(size_t num_bytes_read) {
  if (!state_)
    return DataPipeResult::kInvalidArgument;
  return state_->EndRead(num_bytes_read);
}

void DataPipeConsumer::Close() {
  if (std::shared_ptr<internal::DataPipeState> state = std::move(state_))
    state->CloseConsumer();
}

DataPipeWatcher::DataPipeWatcher(std::shared_ptr<base::SequencedTaskRunner> task_runner)
    : task_runner_(task_runner ? std::move(task_runner)
                               : base::SequencedTaskRunner::GetCurrentDefault()) {}

DataPipeWatcher::~DataPipeWatcher() {
  Cancel();
}

bool DataPipeWatcher::Watch(const DataPipeConsumer& consumer, Callback callback) {
  return Start(consumer.state_, true, std::move(callback));
}

bool DataPipeWatcher::Watch(const DataPipeProducer& producer, Callback callback) {
  return Start(producer.state_, false, std::move(callback));
}

bool DataPipeWatcher::Start(const std::shared_ptr<internal::DataPipeState>& state,
                            bool readable,
                            Callback callback) {
  // A watcher follows one end at a time. The old watch ends even when the new arguments are then
  // refused.
  Cancel();
  if (!state || !callback)
    return false;
  core_ = std::make_shared<Core>();
  core_->task_runner = task_runner_;
  core_->callback = std::move(callback);
  core_->readable = readable;
  state_ = state;
  // Comes last because it may post a task at once, and that needs the runner and callback in
  // place.
  state_->AddWatcher(core_);
  return true;
}

void DataPipeWatcher::Cancel() {
  // `core_` and `state_` are set and cleared together, so this one test covers both, and repeated
  // calls do nothing.
  if (!core_)
    return;
  state_->RemoveWatcher(core_);
  core_.reset();
  state_.reset();
}

}  // namespace ipc
