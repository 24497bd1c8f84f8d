// WidgetHost: the main-process end of a page's render widget, the surface that input goes into
// and frames come out of. A page has one for its main frame (PageContents::GetMainWidgetHost());
// it keeps the widget's visibility, focus and throttling switches, routes input into the page's
// main frame and tells its input observers of every event it routes.
//
//   content::WidgetHost* widget = page->GetMainWidgetHost();
//   widget->ForwardMouseEvent(event);     // reaches the main frame's document as DOM events
//   widget->GetView()->SetBackgroundColor(0xFFFFFFFF);
//
// The view (widget_host_view.h) is made by the page's contents view (page_contents_view.h) when
// the widget is made; it registers itself with SetView().
//
// Ownership: the page owns its widget hosts; a widget host ends its view (Destroy()) when it goes.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_WIDGET_HOST_H_
#define ENGINE_CONTENT_WIDGET_HOST_H_

#include <cstdint>

#include "engine/base/observer_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/content/web_input_event.h"

namespace content {

class PageContents;
class WidgetHostView;

// Sees every input event that its widget routes to the page, before the page does.
class WidgetInputObserver {
 public:
  virtual void OnInputEvent(const WebInputEvent& event) = 0;

 protected:
  virtual ~WidgetInputObserver() = default;
};

class WidgetHost {
 public:
  // How a wheel event is dispatched: a blocking one waits for the page's answer before the next
  // one goes.
  enum class DispatchType : int32_t { kBlocking = 0, kNonBlocking = 1 };

  explicit WidgetHost(PageContents* page);
  WidgetHost(const WidgetHost&) = delete;
  WidgetHost& operator=(const WidgetHost&) = delete;
  ~WidgetHost();

  PageContents* page() const { return page_; }

  // The view that shows the widget; null until one registers, and once it is destroyed.
  WidgetHostView* GetView() const { return view_; }
  void SetView(WidgetHostView* view) { view_ = view; }

  // Visibility, as the view tells it.
  void WasShown();
  void WasHidden();
  bool is_hidden() const { return hidden_; }
  // Whether the widget keeps producing frames while hidden (off by default).
  void SetKeepRenderingWhileHidden(bool keep) { keep_rendering_while_hidden_ = keep; }
  bool keep_rendering_while_hidden() const { return keep_rendering_while_hidden_; }
  // Whether the page's scheduler may slow the widget's timers down while it is hidden.
  void SetSchedulerThrottling(bool allowed) { scheduler_throttling_ = allowed; }
  bool scheduler_throttling() const { return scheduler_throttling_; }

  // The view's size or scale changed: the page learns its new visual properties (full screen
  // among them).
  void SynchronizeVisualProperties();
  int visual_properties_count() const { return visual_properties_count_; }

  // Focus, as the view tells it. A change of the page's own widget is told to the page's
  // observers.
  void Focus() { SetFocused(true); }
  void Blur() { SetFocused(false); }
  bool is_focused() const { return focused_; }
  // The view let go of the mouse capture (a popup closed under the pointer).
  void LostCapture() {}

  // Input into the page's main frame. Mouse events become "mousedown", "mouseup" (with "click"
  // after a left button's release), "mousemove", "mouseover" and "mouseout"; wheel events
  // "wheel"; keyboard events "keydown" and "keyup", offered to the page's delegate around the
  // page (PageContents::ForwardKeyboardEvent). Observers see each event first.
  void ForwardMouseEvent(const WebMouseEvent& event);
  void ForwardWheelEvent(const WebMouseWheelEvent& event,
                         DispatchType dispatch_type = DispatchType::kBlocking);
  void ForwardKeyboardEvent(const NativeWebKeyboardEvent& event);

  void AddInputEventObserver(WidgetInputObserver* observer) { observers_.AddObserver(observer); }
  void RemoveInputEventObserver(WidgetInputObserver* observer) {
    observers_.RemoveObserver(observer);
  }

  base::WeakPtr<WidgetHost> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  void SetFocused(bool focused);

  void NotifyInputObservers(const WebInputEvent& event);

  PageContents* const page_;
  WidgetHostView* view_ = nullptr;
  bool hidden_;
  bool keep_rendering_while_hidden_ = false;
  bool scheduler_throttling_ = true;
  bool focused_ = false;
  int visual_properties_count_ = 0;
  base::ObserverList<WidgetInputObserver> observers_;
  base::WeakPtrFactory<WidgetHost> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_WIDGET_HOST_H_
