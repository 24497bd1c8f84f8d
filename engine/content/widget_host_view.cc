#include "engine/content/widget_host_view.h"

#include "engine/content/widget_host.h"

namespace content {

WidgetHostView::WidgetHostView(WidgetHost* host) : host_(host) {
  if (host_)
    host_->SetView(this);
}

WidgetHostView::~WidgetHostView() {
  if (host_ && host_->GetView() == this)
    host_->SetView(nullptr);
}

void WidgetHostView::Focus() {
  if (host_)
    host_->Focus();
}

void WidgetHostView::Blur() {
  if (host_)
    host_->Blur();
}

bool WidgetHostView::HasFocus() const {
  return host_ && host_->is_focused();
}

void WidgetHostView::Destroy() {
  delete this;
}

void WidgetHostView::ProcessMouseEvent(const WebMouseEvent& event) {
  if (host_)
    host_->ForwardMouseEvent(event);
}

void WidgetHostView::ProcessMouseWheelEvent(const WebMouseWheelEvent& event) {
  if (host_)
    host_->ForwardWheelEvent(event);
}

DefaultWidgetHostView::DefaultWidgetHostView(WidgetHost* host)
    : WidgetHostView(host), showing_(host && !host->is_hidden()) {}

DefaultWidgetHostView::~DefaultWidgetHostView() = default;

void DefaultWidgetHostView::Show() {
  if (showing_)
    return;
  showing_ = true;
  if (WidgetHost* host = GetWidgetHost())
    host->WasShown();
}

void DefaultWidgetHostView::Hide() {
  if (!showing_)
    return;
  showing_ = false;
  if (WidgetHost* host = GetWidgetHost())
    host->WasHidden();
}

}  // namespace content
