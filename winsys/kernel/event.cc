/*
 * Builds events from one flag guarded by a robust, process-shared mutex and a condition variable,
 * held on the heap for unnamed events and in POSIX shared memory for named ones. For a name, the
 * process whose exclusive create succeeds sizes and sets up the block; the others wait for its
 * ready flag before they use the rest. Each Event accounts for one open handle in the block, given
 * back when the handle closes. SetEvent and ResetEvent change the flag through Set(), and Wait()
 * sleeps until it is set or time runs out.
 */
#include "winsys/kernel/event.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/kernel/kernel_object.h"

namespace winsys {

namespace {

// The event's state, in memory that every process holding the event maps (or in the process's
// own memory for an unnamed event). Set up once by the process that made it.
struct EventBlock {
  // New shared memory reads as zero, so this stays 0 until InitBlock's last store.
  std::atomic<uint32_t> ready;
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  // Fixed at setup. Non-zero keeps the event signaled until it is reset; zero lets one successful
  // Wait() clear it.
  uint32_t manual_reset;
  uint32_t signaled;
  // Handles on the event in every process; the last close removes a named event's memory.
  uint32_t open_handles;
};

// Locks the robust mutex; a holder that died leaves the state as it was, which stays consistent
// because every change is one store.
void LockBlock(EventBlock* block) {
  // EOWNERDEAD still means the lock was taken. Unlocking without marking the mutex consistent
  // would make it unusable for everyone.
  if (pthread_mutex_lock(&block->mutex) == EOWNERDEAD)
    pthread_mutex_consistent(&block->mutex);
}

void UnlockBlock(EventBlock* block) {
  pthread_mutex_unlock(&block->mutex);
}

void InitBlock(EventBlock* block, bool manual_reset, bool initial_state) {
  pthread_mutexattr_t mutex_attributes;
  pthread_mutexattr_init(&mutex_attributes);
  pthread_mutexattr_setpshared(&mutex_attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&mutex_attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&block->mutex, &mutex_attributes);
  pthread_mutexattr_destroy(&mutex_attributes);
  pthread_condattr_t cond_attributes;
  pthread_condattr_init(&cond_attributes);
  pthread_condattr_setpshared(&cond_attributes, PTHREAD_PROCESS_SHARED);
  // Must be the clock DeadlineAfter() reads, or timed waits would compare unrelated times.
  pthread_condattr_setclock(&cond_attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&block->changed, &cond_attributes);
  pthread_condattr_destroy(&cond_attributes);
  block->manual_reset = manual_reset;
  block->signaled = initial_state;
  // The opener counts itself: the unnamed constructor stores 1, a named event calls CountHandle().
  block->open_handles = 0;
  // Must stay last: the release store pairs with the acquire load in OpenOrCreateNamedEvent, so
  // whoever reads 1 also sees the finished mutex and fields.
  block->ready.store(1, std::memory_order_release);
}

// The nanoseconds must stay below one second, hence the carry: 2500 ms from 10 s + 700000000 ns
// gives 12 s + 1200000000 ns, returned as 13 s + 200000000 ns.
timespec DeadlineAfter(DWORD timeout_ms) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeout_ms / 1000;
  deadline.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000;
  if (deadline.tv_nsec >= 1000000000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000;
  }
  return deadline;
}

// Shared-memory names take a restricted alphabet: everything else is %XX-escaped.
std::string SharedMemoryName(std::string_view utf8_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The user id keeps the events of different users apart.
  std::string name = "/winsys." + std::to_string(getuid()) + ".event.";
  for (unsigned char c : utf8_name) {
    // The percent sign is itself escaped, so two different names cannot end up the same. "My App"
    // becomes "My%20App".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (plain) {
      name += static_cast<char>(c);
    } else {
      name += '%';
      // c is unsigned, so bytes from 0x80 up give valid indexes: 0xC3 becomes C and 3.
      name += kHex[c >> 4];
      name += kHex[c & 0xF];
    }
  }
  return name;
}

class Event : public internal::KernelObject {
 public:
  static constexpr internal::ObjectKind kKind = internal::ObjectKind::kEvent;

  // An unnamed event.
  Event(bool manual_reset, bool initial_state) : block_(new EventBlock) {
    InitBlock(block_, manual_reset, initial_state);
    block_->open_handles = 1;
  }
  // A named event mapped at `block`.
  Event(EventBlock* block, std::string shared_name)
      : block_(block), shared_name_(std::move(shared_name)) {}

  // Unmaps only this process's view; the shared name is removed in OnHandleClosed().
  ~Event() override {
    if (shared_name_.empty())
      delete block_;
    else
      munmap(block_, sizeof(EventBlock));
  }

  // internal::KernelObject:
  internal::ObjectKind kind() const override { return kKind; }
  internal::WaitOutcome Wait(DWORD timeout_ms) override {
    // With INFINITE the deadline is not used; 0 merely stands in for the timeout.
    const timespec deadline = DeadlineAfter(timeout_ms == INFINITE ? 0 : timeout_ms);
    LockBlock(block_);
    int wait_result = 0;
    // The flag is tested before sleeping, so a signaled event returns at once even with a timeout
    // of 0. Later passes handle spurious wakeups and waiters that lost an auto-reset event to
    // another thread.
    while (!block_->signaled && wait_result != ETIMEDOUT) {
      wait_result = timeout_ms == INFINITE
                        ? pthread_cond_wait(&block_->changed, &block_->mutex)
                        : pthread_cond_timedwait(&block_->changed, &block_->mutex, &deadline);
      // The wait takes the mutex again on return, so it can meet a dead holder just as LockBlock()
      // can.
      if (wait_result == EOWNERDEAD)
        pthread_mutex_consistent(&block_->mutex);
    }
    // Read again after a timeout, so a set that arrived just before the mutex was retaken still
    // counts as signaled.
    const bool signaled = block_->signaled;
    // Cleared under the same lock that saw it set, so one set releases one waiter of an auto-reset
    // event.
    if (signaled && !block_->manual_reset)
      block_->signaled = 0;
    UnlockBlock(block_);
    return signaled ? internal::WaitOutcome::kSignaled : internal::WaitOutcome::kTimedOut;
  }
  void OnHandleClosed() override {
    LockBlock(block_);
    const bool last = --block_->open_handles == 0;
    // Removed under the lock, so that no process opens the name between the count and the unlink.
    if (last && !shared_name_.empty())
      shm_unlink(shared_name_.c_str());
    UnlockBlock(block_);
  }

  void Set(bool signaled) {
    LockBlock(block_);
    // A flag, not a count: setting an auto-reset event twice before a wait releases one wait.
    block_->signaled = signaled;
    // Wakes all waiters because a manual-reset event releases them all; with auto-reset the first
    // clears the flag and the rest sleep again.
    if (signaled)
      pthread_cond_broadcast(&block_->changed);
    UnlockBlock(block_);
  }

  void CountHandle() {
    LockBlock(block_);
    ++block_->open_handles;
    UnlockBlock(block_);
  }

 private:
  EventBlock* const block_;
  // Empty marks an unnamed event; the destructor and OnHandleClosed() choose by it.
  const std::string shared_name_;
};

HANDLE OpenOrCreateNamedEvent(const std::string& shared_name,
                              bool manual_reset,
                              bool initial_state) {
  bool created = true;
  // O_EXCL lets exactly one process make the object, which settles who runs InitBlock.
  int fd = shm_open(shared_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = shm_open(shared_name.c_str(), O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A new object has size zero and must be sized before its memory is used. On failure the name is
  // removed, or later openers would find a block nobody sets up.
  if (created && ftruncate(fd, sizeof(EventBlock)) != 0) {
    close(fd);
    shm_unlink(shared_name.c_str());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* memory = mmap(nullptr, sizeof(EventBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid without the descriptor.
  close(fd);
  if (memory == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* block = static_cast<EventBlock*>(memory);
  if (created) {
    InitBlock(block, manual_reset, initial_state);
  } else {
    // The maker sets the block up right after sizing it.
    while (block->ready.load(std::memory_order_acquire) == 0)
      sched_yield();
  }
  auto event = std::make_shared<Event>(block, shared_name);
  event->CountHandle();
  // For an existing event the reset mode and initial state passed in have no effect;
  // ERROR_ALREADY_EXISTS tells the caller so, although the handle is valid.
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return internal::AddHandle(std::move(event));
}

}  // namespace

HANDLE CreateEventW(const void* security_attributes,
                    bool manual_reset,
                    bool initial_state,
                    std::u16string_view name) {
  if (name.empty()) {
    SetLastError(ERROR_SUCCESS);
    return internal::AddHandle(std::make_shared<Event>(manual_reset, initial_state));
  }
  // The length is counted in UTF-16 units, before conversion and escaping.
  if (name.size() > kMaxEventNameLength || name.find(u'\0') != std::u16string_view::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return OpenOrCreateNamedEvent(SharedMemoryName(base::UTF16ToUTF8(name)), manual_reset,
                                initial_state);
}

bool SetEvent(HANDLE handle) {
  std::shared_ptr<Event> event = internal::LookUpHandleAs<Event>(handle);
  if (!event)
    return false;
  event->Set(true);
  return true;
}

bool ResetEvent(HANDLE handle) {
  std::shared_ptr<Event> event = internal::LookUpHandleAs<Event>(handle);
  if (!event)
    return false;
  event->Set(false);
  return true;
}

}  // namespace winsys
