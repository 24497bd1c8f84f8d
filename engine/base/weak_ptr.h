// Weak pointers: a WeakPtr<T> reads as null once the WeakPtrFactory that made it is destroyed or
// has invalidated its pointers.
//
// Threading: a WeakPtr must be dereferenced and invalidated on one sequence (the owner's); it may
// be copied and passed to other threads freely, for example bound into a task that is posted back.
// Bound into a callback as the receiver of a method, a null WeakPtr cancels the call.
#ifndef ENGINE_BASE_WEAK_PTR_H_
#define ENGINE_BASE_WEAK_PTR_H_

#include <atomic>
#include <memory>

#include "engine/base/logging.h"

namespace base {

namespace internal {

// Shared between a factory and the weak pointers it handed out.
class WeakFlag {
 public:
  bool IsValid() const { return valid_.load(std::memory_order_acquire); }
  void Invalidate() { valid_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> valid_{true};
};

}  // namespace internal

template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> WeakPtr(const WeakPtr<U>& other)
      : flag_(other.flag_), ptr_(other.ptr_) {}

  T* get() const { return flag_ && flag_->IsValid() ? ptr_ : nullptr; }
  T* operator->() const {
    T* pointer = get();
    CHECK(pointer);
    return pointer;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  // True when the pointer was once set and its target is gone (or it was never set).
  bool WasInvalidated() const { return flag_ && !flag_->IsValid(); }
  void reset() {
    flag_.reset();
    ptr_ = nullptr;
  }

 private:
  template <typename U>
  friend class WeakPtr;
  template <typename U>
  friend class WeakPtrFactory;

  WeakPtr(std::shared_ptr<internal::WeakFlag> flag, T* ptr) : flag_(std::move(flag)), ptr_(ptr) {}

  std::shared_ptr<internal::WeakFlag> flag_;
  T* ptr_ = nullptr;
};

// Usually the last member of the class it points to, so that its pointers are invalidated before
// any other member is destroyed.
template <typename T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* ptr) : ptr_(ptr) {}
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;
  ~WeakPtrFactory() { InvalidateWeakPtrs(); }

  WeakPtr<T> GetWeakPtr() {
    if (!flag_)
      flag_ = std::make_shared<internal::WeakFlag>();
    return WeakPtr<T>(flag_, ptr_);
  }
  void InvalidateWeakPtrs() {
    if (flag_)
      flag_->Invalidate();
    flag_.reset();
  }
  bool HasWeakPtrs() const { return flag_ && flag_.use_count() > 1; }

 private:
  T* ptr_;
  std::shared_ptr<internal::WeakFlag> flag_;
};

template <typename T>
struct IsWeakPtr : std::false_type {};
template <typename T>
struct IsWeakPtr<WeakPtr<T>> : std::true_type {};

}  // namespace base

#endif  // ENGINE_BASE_WEAK_PTR_H_
