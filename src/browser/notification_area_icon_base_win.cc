/*
 * Keeps the list of observers and passes each tray event on to them in the order they were added.
 * The Notify methods all go through ForEachObserver, which works together with RemoveObserver so
 * that an observer may add or remove observers from inside its callback.
 */
#include "src/browser/notification_area_icon_base_win.h"

#include <algorithm>

namespace brindlex {

NotificationAreaIconBase::NotificationAreaIconBase() = default;

NotificationAreaIconBase::~NotificationAreaIconBase() = default;

void NotificationAreaIconBase::AddObserver(TrayIconObserver* observer) {
  // Duplicates are not filtered: an observer added twice is told twice, and one removal drops both
  // entries.
  observers_.push_back(observer);
}

void NotificationAreaIconBase::RemoveObserver(TrayIconObserver* observer) {
  // During a pass the slot is nulled, not erased, to keep indexes steady. With A, B, C, if A
  // removed itself at index 0 by erasing, B would move to 0 and the pass would go on to C.
  if (iterations_)
    std::replace(observers_.begin(), observers_.end(), observer,
                 static_cast<TrayIconObserver*>(nullptr));
  else
    std::erase(observers_, observer);
}

template <typename Notify>
void NotificationAreaIconBase::ForEachObserver(Notify notify) {
  if (observers_.empty())
    return;
  // A count, not a flag, because a callback may start another pass on the same list.
  ++iterations_;
  // Indexes and a size read afresh each time survive an addition that reallocates the vector;
  // iterators would not.
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i])
      notify(observers_[i]);
  }
  // Only the outermost pass clears the nulled slots, since an inner one would shift entries under
  // the outer loop.
  if (--iterations_ == 0)
    std::erase(observers_, nullptr);
}

void NotificationAreaIconBase::NotifyTrayClicked(const gfx::Rect& bounds,
                                                 const gfx::Point& location,
                                                 int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayClicked(bounds, location, modifiers); });
}

void NotificationAreaIconBase::NotifyTrayDoubleClicked(const gfx::Rect& bounds, int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayDoubleClicked(bounds, modifiers); });
}

void NotificationAreaIconBase::NotifyTrayMiddleClicked(const gfx::Rect& bounds, int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayMiddleClicked(bounds, modifiers); });
}

void NotificationAreaIconBase::NotifyTrayBalloonShown() {
  ForEachObserver([](TrayIconObserver* o) { o->OnTrayBalloonShown(); });
}

void NotificationAreaIconBase::NotifyTrayBalloonClicked() {
  ForEachObserver([](TrayIconObserver* o) { o->OnTrayBalloonClicked(); });
}

void NotificationAreaIconBase::NotifyTrayBalloonClosed() {
  ForEachObserver([](TrayIconObserver* o) { o->OnTrayBalloonClosed(); });
}

void NotificationAreaIconBase::NotifyTrayRightClicked(const gfx::Rect& bounds, int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayRightClicked(bounds, modifiers); });
}

void NotificationAreaIconBase::NotifyTrayMouseEntered(const gfx::Point& location, int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayMouseEntered(location, modifiers); });
}

void NotificationAreaIconBase::NotifyTrayMouseExited(const gfx::Point& location, int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayMouseExited(location, modifiers); });
}

void NotificationAreaIconBase::NotifyTrayMouseMoved(const gfx::Point& location, int modifiers) {
  ForEachObserver([&](TrayIconObserver* o) { o->OnTrayMouseMoved(location, modifiers); });
}

}  // namespace brindlex
