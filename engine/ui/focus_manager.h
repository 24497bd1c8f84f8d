// FocusManager: the focused view of one widget's view tree and the widget's keyboard
// accelerators.
//
// Accelerators are registered per target with a priority; for one accelerator the targets
// registered last are asked first, high-priority ones before normal ones, until one handles it.
// Focus-change listeners hear every change of the focused view.
//
// Ownership: owned by its widget; it does not own views or targets, which unregister themselves
// (a view that goes away leaves the focus at once).
// Threading: UI thread.
#ifndef ENGINE_UI_FOCUS_MANAGER_H_
#define ENGINE_UI_FOCUS_MANAGER_H_

#include <map>
#include <vector>

#include "engine/ui/accelerator.h"

namespace views {

class View;
class Widget;

class FocusChangeListener {
 public:
  virtual void OnWillChangeFocus(View* focused_before, View* focused_now) {}
  virtual void OnDidChangeFocus(View* focused_before, View* focused_now) {}

 protected:
  virtual ~FocusChangeListener() = default;
};

class FocusManager {
 public:
  enum class FocusChangeReason { kDirectFocusChange, kFocusRestore, kFocusTraversal };
  enum class AcceleratorPriority { kNormal, kHigh };

  explicit FocusManager(Widget* widget) : widget_(widget) {}
  FocusManager(const FocusManager&) = delete;
  FocusManager& operator=(const FocusManager&) = delete;
  ~FocusManager() = default;

  Widget* widget() const { return widget_; }

  View* GetFocusedView() const { return focused_view_; }
  // Null clears the focus. A view that cannot take focus leaves it unchanged.
  void SetFocusedView(View* view, FocusChangeReason reason = FocusChangeReason::kDirectFocusChange);
  void ClearFocus() { SetFocusedView(nullptr); }
  FocusChangeReason last_focus_change_reason() const { return last_reason_; }

  void RegisterAccelerator(const ui::Accelerator& accelerator,
                           AcceleratorPriority priority,
                           ui::AcceleratorTarget* target);
  void UnregisterAccelerator(const ui::Accelerator& accelerator, ui::AcceleratorTarget* target);
  void UnregisterAccelerators(ui::AcceleratorTarget* target);
  bool IsAcceleratorRegistered(const ui::Accelerator& accelerator) const;
  // Offers the accelerator to its targets; true when one handled it.
  bool ProcessAccelerator(const ui::Accelerator& accelerator);

  void AddFocusChangeListener(FocusChangeListener* listener);
  void RemoveFocusChangeListener(FocusChangeListener* listener);

  // A view of this widget is going away.
  void ViewRemoved(View* view);

 private:
  struct Registration {
    ui::AcceleratorTarget* target;
    AcceleratorPriority priority;
  };

  Widget* widget_;
  View* focused_view_ = nullptr;
  FocusChangeReason last_reason_ = FocusChangeReason::kDirectFocusChange;
  std::map<ui::Accelerator, std::vector<Registration>> accelerators_;
  std::vector<FocusChangeListener*> listeners_;
};

}  // namespace views

#endif  // ENGINE_UI_FOCUS_MANAGER_H_
