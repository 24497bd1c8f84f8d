// ObserverList: the observers of a subject, safe against changes made while they are notified.
//
//   class Subject {
//    public:
//     void AddObserver(Observer* observer) { observers_.AddObserver(observer); }
//     void RemoveObserver(Observer* observer) { observers_.RemoveObserver(observer); }
//     void NotifyChanged() {
//       for (Observer& observer : observers_)
//         observer.OnChanged();
//     }
//    private:
//     base::ObserverList<Observer> observers_;
//   };
//
// During a notification pass any observer may be removed, the one being notified included: a
// removed observer is not notified afterwards. An observer added during a pass is not notified by
// that pass (ObserverListPolicy::kExistingOnly), or is (kAll). Passes may nest. When the list
// itself is destroyed during a pass (an observer destroys the subject), the pass ends.
//
// With `check_empty` the list fails a CHECK when destroyed with observers still in it: for
// subjects whose observers must remove themselves first.
//
// Threading: not thread-safe. The list, and every observer call through it, belongs to the
// sequence of its owner.
#ifndef ENGINE_BASE_OBSERVER_LIST_H_
#define ENGINE_BASE_OBSERVER_LIST_H_

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/weak_ptr.h"

namespace base {

enum class ObserverListPolicy {
  // Observers added during a pass are left out of it.
  kExistingOnly,
  // Observers added during a pass are notified by it too.
  kAll,
};

template <class ObserverType, bool check_empty = false>
class ObserverList {
 public:
  // Marks the end of a pass, for range-for.
  struct End {};

  // A pass over the observers. While any pass is alive, removal only blanks an entry, so that
  // every pass's position stays valid; the blanks are dropped when the last pass ends.
  class Iter {
   public:
    explicit Iter(ObserverList* list)
        : list_(list->weak_factory_.GetWeakPtr()),
          end_index_(list->policy_ == ObserverListPolicy::kAll ? std::numeric_limits<size_t>::max()
                                                               : list->observers_.size()) {
      ++list->live_passes_;
      SkipRemoved();
    }
    Iter(const Iter& other)
        : list_(other.list_), index_(other.index_), end_index_(other.end_index_) {
      if (ObserverList* list = list_.get())
        ++list->live_passes_;
    }
    Iter& operator=(const Iter&) = delete;
    ~Iter() {
      if (ObserverList* list = list_.get())
        list->PassEnded();
    }

    ObserverType& operator*() const {
      CHECK(!AtEnd());
      return *list_->observers_[index_];
    }
    ObserverType* operator->() const { return &operator*(); }
    Iter& operator++() {
      ++index_;
      SkipRemoved();
      return *this;
    }
    bool operator==(End) const { return AtEnd(); }

   private:
    size_t LimitIndex() const { return std::min(end_index_, list_->observers_.size()); }
    bool AtEnd() const { return !list_ || index_ >= LimitIndex(); }
    void SkipRemoved() {
      if (!list_)
        return;
      while (index_ < LimitIndex() && !list_->observers_[index_])
        ++index_;
    }

    WeakPtr<ObserverList> list_;
    size_t index_ = 0;
    size_t end_index_;
  };

  explicit ObserverList(ObserverListPolicy policy = ObserverListPolicy::kExistingOnly)
      : policy_(policy) {}
  ObserverList(const ObserverList&) = delete;
  ObserverList& operator=(const ObserverList&) = delete;
  ~ObserverList() {
    // Ends every pass that is still running: their owner is going away.
    weak_factory_.InvalidateWeakPtrs();
    if constexpr (check_empty)
      CHECK(empty()) << "observers must remove themselves before the list is destroyed ";
  }

  // Adding an observer twice is a fatal error.
  void AddObserver(ObserverType* observer) {
    CHECK(observer);
    CHECK(!HasObserver(observer)) << "an observer is added only once ";
    observers_.push_back(observer);
  }

  // Does nothing for an observer that is not in the list.
  void RemoveObserver(const ObserverType* observer) {
    if (observer == nullptr)
      return;
    auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end())
      return;
    if (live_passes_ > 0)
      *it = nullptr;
    else
      observers_.erase(it);
  }

  bool HasObserver(const ObserverType* observer) const {
    return observer != nullptr &&
           std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
  }

  void Clear() {
    if (live_passes_ > 0)
      std::fill(observers_.begin(), observers_.end(), nullptr);
    else
      observers_.clear();
  }

  bool empty() const {
    return std::all_of(observers_.begin(), observers_.end(),
                       [](const ObserverType* observer) { return observer == nullptr; });
  }

  Iter begin() { return Iter(this); }
  End end() { return End(); }

 private:
  void PassEnded() {
    CHECK_GT(live_passes_, 0);
    if (--live_passes_ == 0)
      std::erase(observers_, nullptr);
  }

  const ObserverListPolicy policy_;
  // Null entries are observers removed during a pass.
  std::vector<ObserverType*> observers_;
  int live_passes_ = 0;
  WeakPtrFactory<ObserverList> weak_factory_{this};
};

}  // namespace base

#endif  // ENGINE_BASE_OBSERVER_LIST_H_
