#include "engine/content/widget_host.h"

#include "engine/content/page_contents.h"
#include "engine/content/widget_host_view.h"

namespace content {

WidgetHost::WidgetHost(PageContents* page) : page_(page), hidden_(page->IsHidden()) {}

void WidgetHost::SetFocused(bool focused) {
  if (focused_ == focused)
    return;
  focused_ = focused;
  // Popups and guests' widgets are not the page's own.
  if (page_->GetMainWidgetHost() == this)
    page_->NotifyFocusChanged(focused);
}

WidgetHost::~WidgetHost() {
  weak_factory_.InvalidateWeakPtrs();
  if (WidgetHostView* view = view_) {
    view_ = nullptr;
    view->Destroy();
  }
}

void WidgetHost::WasShown() {
  hidden_ = false;
}

void WidgetHost::WasHidden() {
  hidden_ = true;
}

void WidgetHost::SynchronizeVisualProperties() {
  ++visual_properties_count_;
  page_->SynchronizeVisualProperties();
}

void WidgetHost::ForwardMouseEvent(const WebMouseEvent& event) {
  NotifyInputObservers(event);
  page_->ForwardMouseEvent(event);
}

void WidgetHost::ForwardWheelEvent(const WebMouseWheelEvent& event, DispatchType dispatch_type) {
  // TODO: a non-blocking wheel that does not wait for the page's answer to the one before it.
  NotifyInputObservers(event);
  // The end of a scroll moves nothing: the page sees no wheel for it.
  if (event.phase == WebMouseWheelEvent::kPhaseEnded && event.delta_x == 0 && event.delta_y == 0)
    return;
  page_->ForwardWheelEvent(event);
}

void WidgetHost::ForwardKeyboardEvent(const NativeWebKeyboardEvent& event) {
  NotifyInputObservers(event.event);
  page_->ForwardKeyboardEvent(event);
}

void WidgetHost::NotifyInputObservers(const WebInputEvent& event) {
  for (WidgetInputObserver& observer : observers_)
    observer.OnInputEvent(event);
}

}  // namespace content
