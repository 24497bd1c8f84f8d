/*
 * Ties a view to its widget host and keeps the default view's state. The base class registers
 * itself on construction, passes focus and input on to the host, and does nothing when it has
 * none. The default view announces a full redraw when its size or colour changes, since
 * GetCaptureFrame builds the frame from those two and the scale.
 */
#include "engine/content/widget_host_view.h"

#include <algorithm>
#include <cmath>

#include "engine/content/widget_host.h"

namespace content {

WidgetHostView::WidgetHostView(WidgetHost* host) : host_(host) {
  if (host_)
    host_->SetView(this);
}

WidgetHostView::~WidgetHostView() {
  // Another view may have registered since, and its registration must stay. A host that is ending
  // has cleared its pointer before it calls Destroy().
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
  // The view must have been made with new, and nothing may touch it after this call.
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

// Starting from the host's state makes a first Show() on a visible host do nothing.
DefaultWidgetHostView::DefaultWidgetHostView(WidgetHost* host)
    : WidgetHostView(host), showing_(host && !host->is_hidden()) {}

DefaultWidgetHostView::~DefaultWidgetHostView() = default;

void DefaultWidgetHostView::SetSize(const gfx::Size& size) {
  if (size == bounds_.size())
    return;
  bounds_.set_size(size);
  NotifyRedrawn();
}

void DefaultWidgetHostView::SetBounds(const gfx::Rect& bounds) {
  // A move alone leaves the frame's pixels as they were, so it is not announced.
  const bool resized = bounds.size() != bounds_.size();
  bounds_ = bounds;
  if (resized)
    NotifyRedrawn();
}

void DefaultWidgetHostView::SetBackgroundColor(uint32_t argb) {
  if (background_color_ == argb)
    return;
  background_color_ = argb;
  NotifyRedrawn();
}

void DefaultWidgetHostView::NotifyRedrawn() {
  const gfx::Bitmap frame = GetCaptureFrame();
  NotifyCaptureSourceDamaged(gfx::Rect(0, 0, frame.width(), frame.height()));
}

std::unique_ptr<FrameSinkVideoCapturer> DefaultWidgetHostView::CreateVideoCapturer() {
  return std::make_unique<FrameSinkVideoCapturer>(this);
}

gfx::Bitmap DefaultWidgetHostView::GetCaptureFrame() const {
  const float scale = device_scale_factor();
  // Negative sizes count as 0 and part pixels round up: a width of 101 at scale 1.5 gives 151.5,
  // so 152.
  const int32_t width = static_cast<int32_t>(std::ceil(std::max(bounds_.width(), 0) * scale));
  const int32_t height = static_cast<int32_t>(std::ceil(std::max(bounds_.height(), 0) * scale));
  return gfx::BitmapOfColor(width, height, background_color_.value_or(0xFFFFFFFFu));
}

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
