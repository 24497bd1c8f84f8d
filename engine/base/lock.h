// Lock: a mutual-exclusion lock, with AutoLock and AutoUnlock scopes.
//
// A thin layer over std::mutex so that engine code reads the same everywhere and can assert that
// it holds a lock where a method's contract says so. Not recursive: taking a Lock the calling
// thread already holds deadlocks (and fails an assertion in builds with DCHECKs).
//
// Threading: any thread may take and release a Lock; only the holder may release it.
#ifndef ENGINE_BASE_LOCK_H_
#define ENGINE_BASE_LOCK_H_

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/base/logging.h"

namespace base {

class ConditionVariable;

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() = default;

  void Acquire() {
    DCHECK(!HeldByCurrentThread()) << "Lock is not recursive ";
    mutex_.lock();
    SetOwnerToCurrentThread();
  }
  void Release() {
    AssertAcquired();
    ClearOwner();
    mutex_.unlock();
  }
  // True when the lock was free and is now held by the caller.
  bool Try() {
    if (!mutex_.try_lock())
      return false;
    SetOwnerToCurrentThread();
    return true;
  }

  // Fails a DCHECK unless the calling thread holds the lock; nothing in builds without DCHECKs.
  void AssertAcquired() const { DCHECK(HeldByCurrentThread()) << "Lock is not held here "; }

 private:
  friend class ConditionVariable;

#if DCHECK_IS_ON()
  bool HeldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
  void SetOwnerToCurrentThread() {
    owner_.store(std::this_thread::get_id());
  }
  void ClearOwner() {
    owner_.store(std::thread::id());
  }

  std::atomic<std::thread::id> owner_;
#else
  bool HeldByCurrentThread() const {
    return true;
  }
  void SetOwnerToCurrentThread() {}
  void ClearOwner() {}
#endif

  std::mutex mutex_;
};

// Holds a Lock for the scope's life.
class AutoLock {
 public:
  explicit AutoLock(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  AutoLock(const AutoLock&) = delete;
  AutoLock& operator=(const AutoLock&) = delete;
  ~AutoLock() { lock_.Release(); }

 private:
  Lock& lock_;
};

// Releases a held Lock for the scope's life, for calling out of a locked section (for example to
// run a task or destroy objects whose destructors may take the same lock).
class AutoUnlock {
 public:
  explicit AutoUnlock(Lock& lock) : lock_(lock) { lock_.Release(); }
  AutoUnlock(const AutoUnlock&) = delete;
  AutoUnlock& operator=(const AutoUnlock&) = delete;
  ~AutoUnlock() { lock_.Acquire(); }

 private:
  Lock& lock_;
};

}  // namespace base

#endif  // ENGINE_BASE_LOCK_H_
