/*
 * Moves the focus within one widget and dispatches its accelerators. Both jobs call out to views,
 * listeners and targets that may change the registrations meanwhile, so the loops run over copies.
 * The accelerator map keeps no empty lists, and targets are compared by pointer.
 */
#include "engine/ui/focus_manager.h"

#include <algorithm>

#include "engine/ui/view.h"

namespace views {

// Listeners hear of the change first, while GetFocusedView still answers the old view; then the
// state changes, the old view blurs, the new one gains focus, and listeners hear again. Setting
// the view that already has focus does nothing and keeps the last reason.
void FocusManager::SetFocusedView(View* view, FocusChangeReason reason) {
  if (view && !view->IsFocusable())
    return;
  if (view == focused_view_)
    return;
  View* before = focused_view_;
  // Copies: a listener may remove itself.
  std::vector<FocusChangeListener*> listeners = listeners_;
  for (FocusChangeListener* listener : listeners)
    listener->OnWillChangeFocus(before, view);
  focused_view_ = view;
  last_reason_ = reason;
  if (before)
    before->OnBlur();
  if (view)
    view->OnFocus();
  // Copied afresh, so listeners added or removed during the calls above are taken into account.
  listeners = listeners_;
  for (FocusChangeListener* listener : listeners)
    listener->OnDidChangeFocus(before, view);
}

void FocusManager::RegisterAccelerator(const ui::Accelerator& accelerator,
                                       AcceleratorPriority priority,
                                       ui::AcceleratorTarget* target) {
  auto& registrations = accelerators_[accelerator];
  // Registering a target again replaces its entry, so it takes the new priority and counts as the
  // newest.
  std::erase_if(registrations, [target](const Registration& r) { return r.target == target; });
  registrations.push_back({target, priority});
}

void FocusManager::UnregisterAccelerator(const ui::Accelerator& accelerator,
                                         ui::AcceleratorTarget* target) {
  auto it = accelerators_.find(accelerator);
  if (it == accelerators_.end())
    return;
  std::erase_if(it->second, [target](const Registration& r) { return r.target == target; });
  // IsAcceleratorRegistered only looks for the key, so an empty list must not stay behind.
  if (it->second.empty())
    accelerators_.erase(it);
}

void FocusManager::UnregisterAccelerators(ui::AcceleratorTarget* target) {
  for (auto it = accelerators_.begin(); it != accelerators_.end();) {
    std::erase_if(it->second, [target](const Registration& r) { return r.target == target; });
    it = it->second.empty() ? accelerators_.erase(it) : std::next(it);
  }
}

bool FocusManager::IsAcceleratorRegistered(const ui::Accelerator& accelerator) const {
  return accelerators_.contains(accelerator);
}

bool FocusManager::ProcessAccelerator(const ui::Accelerator& accelerator) {
  auto it = accelerators_.find(accelerator);
  if (it == accelerators_.end())
    return false;
  // A copy in asking order: a target may unregister while it runs.
  std::vector<Registration> order(it->second.rbegin(), it->second.rend());
  // Stable, to keep newest first within each priority: A normal, B high, C normal, D high are
  // asked as D, B, C, A.
  std::stable_partition(order.begin(), order.end(), [](const Registration& r) {
    return r.priority == AcceleratorPriority::kHigh;
  });
  for (const Registration& registration : order) {
    // Looked up again each round, because the previous target may have erased the entry.
    auto current = accelerators_.find(accelerator);
    if (current == accelerators_.end())
      return false;
    // Checked before the target is touched, since one that unregistered may be gone.
    bool still_registered =
        std::any_of(current->second.begin(), current->second.end(),
                    [&](const Registration& r) { return r.target == registration.target; });
    if (!still_registered || !registration.target->CanHandleAccelerators())
      continue;
    if (registration.target->AcceleratorPressed(accelerator))
      return true;
  }
  return false;
}

void FocusManager::AddFocusChangeListener(FocusChangeListener* listener) {
  // Adding a listener twice has no effect, so it is notified once per phase.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void FocusManager::RemoveFocusChangeListener(FocusChangeListener* listener) {
  std::erase(listeners_, listener);
}

void FocusManager::ViewRemoved(View* view) {
  if (focused_view_ && (focused_view_ == view || view->Contains(focused_view_)))
    focused_view_ = nullptr;
  UnregisterAccelerators(view);
}

}  // namespace views
