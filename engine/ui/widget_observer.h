// WidgetObserver: hears about one widget's activation, bounds and destruction.
//
// Threading: UI thread.
#ifndef ENGINE_UI_WIDGET_OBSERVER_H_
#define ENGINE_UI_WIDGET_OBSERVER_H_

#include "engine/ui/geometry.h"

namespace views {

class Widget;

class WidgetObserver {
 public:
  virtual void OnWidgetActivationChanged(Widget* widget, bool active) {}
  // Screen DIPs.
  virtual void OnWidgetBoundsChanged(Widget* widget, const gfx::Rect& new_bounds) {}
  virtual void OnWidgetVisibilityChanged(Widget* widget, bool visible) {}
  // The native window is going; the widget still answers.
  virtual void OnWidgetDestroying(Widget* widget) {}
  // The native window is gone.
  virtual void OnWidgetDestroyed(Widget* widget) {}

 protected:
  virtual ~WidgetObserver() = default;
};

}  // namespace views

#endif  // ENGINE_UI_WIDGET_OBSERVER_H_
