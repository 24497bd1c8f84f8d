// RepeatingCallbackList: callbacks registered by several parties and run in registration order,
// each registration held by a CallbackListSubscription that removes its callback when destroyed.
//
//   base::RepeatingCallbackList<void(const Change&)> callbacks;
//   base::CallbackListSubscription subscription = callbacks.Add(base::BindRepeating(...));
//   callbacks.Notify(change);
//   subscription = {};  // removed
//
// A callback may destroy its own or any other subscription while Notify() runs: a removed
// callback is not run again (by that notification or a later one), and its entry leaves the list
// when the outermost notification ends. Subscriptions may outlive the list: they hold it weakly.
// The list must not be destroyed while it notifies.
//
// Ownership: the list owns the callbacks; each subscription owns one registration.
// Threading: one sequence, as the list's owner.
#ifndef ENGINE_BASE_CALLBACK_LIST_H_
#define ENGINE_BASE_CALLBACK_LIST_H_

#include <iterator>
#include <list>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/base/weak_ptr.h"

namespace base {

class CallbackListSubscription {
 public:
  CallbackListSubscription() = default;
  explicit CallbackListSubscription(OnceClosure remove) : remove_(std::move(remove)) {}
  CallbackListSubscription(CallbackListSubscription&& other) noexcept
      : remove_(std::move(other.remove_)) {}
  CallbackListSubscription& operator=(CallbackListSubscription&& other) noexcept {
    if (this != &other) {
      Run();
      remove_ = std::move(other.remove_);
    }
    return *this;
  }
  ~CallbackListSubscription() { Run(); }

 private:
  void Run() {
    if (remove_)
      std::move(remove_).Run();
  }

  OnceClosure remove_;
};

template <typename Signature>
class RepeatingCallbackList;

template <typename... Args>
class RepeatingCallbackList<void(Args...)> {
 public:
  using CallbackType = RepeatingCallback<void(Args...)>;

  RepeatingCallbackList() = default;
  RepeatingCallbackList(const RepeatingCallbackList&) = delete;
  RepeatingCallbackList& operator=(const RepeatingCallbackList&) = delete;
  ~RepeatingCallbackList() {
    CHECK_EQ(iterating_, 0) << "callback list destroyed while notifying ";
  }

  // Appends `callback`; the answer removes it when destroyed.
  [[nodiscard]] CallbackListSubscription Add(CallbackType callback) {
    auto it = callbacks_.insert(callbacks_.end(), std::move(callback));
    return CallbackListSubscription(
        BindOnce(&RepeatingCallbackList::Remove, weak_factory_.GetWeakPtr(), it));
  }

  // Runs after a removal, or after the notification during which removals happened.
  void set_removal_callback(RepeatingClosure removal_callback) {
    removal_callback_ = std::move(removal_callback);
  }

  bool empty() const {
    for (const CallbackType& callback : callbacks_) {
      if (!callback.is_null())
        return false;
    }
    return true;
  }

  void Notify(Args... args) {
    if (callbacks_.empty())
      return;
    ++iterating_;
    // Entries appended meanwhile run too; removed ones are null until the sweep below.
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
      if (!it->is_null())
        it->Run(args...);
    }
    --iterating_;
    if (iterating_ > 0)
      return;
    const size_t before = callbacks_.size();
    callbacks_.remove_if([](const CallbackType& callback) { return callback.is_null(); });
    if (callbacks_.size() != before && removal_callback_)
      removal_callback_.Run();
  }

 private:
  using Iterator = typename std::list<CallbackType>::iterator;

  void Remove(Iterator it) {
    if (iterating_ > 0) {
      it->Reset();
      return;
    }
    callbacks_.erase(it);
    if (removal_callback_)
      removal_callback_.Run();
  }

  std::list<CallbackType> callbacks_;
  int iterating_ = 0;
  RepeatingClosure removal_callback_;
  WeakPtrFactory<RepeatingCallbackList> weak_factory_{this};
};

}  // namespace base

#endif  // ENGINE_BASE_CALLBACK_LIST_H_
