/*
 * Answers hit tests, event targeting and size queries for a window without a system frame. A point
 * goes first to the window, whose answer covers its own providers, then to the frame's resize
 * border, and whatever nobody claims is client area. Event targeting reuses that hit test, so the
 * areas that drag or resize the window are the ones withheld from the page. Before Init, or with
 * null pointers, points count as client area and no size limit applies.
 */
#include "src/ui/frameless_frame_view.h"

#include <limits>

#include "engine/ui/hit_testing.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_delegate.h"
#include "src/ui/host_window.h"

namespace brindlex {

FramelessFrameView::FramelessFrameView() = default;

FramelessFrameView::~FramelessFrameView() {
  if (window_)
    window_->FrameViewGone(this);
  window_ = nullptr;
  frame_ = nullptr;
}

void FramelessFrameView::Init(HostWindow* window, views::Widget* frame) {
  window_ = window;
  frame_ = frame;
  if (window_)
    window_->set_frameless_frame_view(this);
}

int FramelessFrameView::FramelessResizeBorderHitTest(const gfx::Point& point) {
  return ResizeBorderHitTest(point, gfx::Insets(kResizeBorderThickness));
}

int FramelessFrameView::ResizeBorderHitTest(const gfx::Point& point, const gfx::Insets& insets) {
  views::WidgetDelegate* delegate = frame_ ? frame_->widget_delegate() : nullptr;
  if (!delegate || !delegate->CanResize())
    return ui::HTNOWHERE;
  // Maximized and fullscreen windows get empty insets, so a point such as (1, 150) on their left
  // edge no longer resizes them.
  gfx::Insets used = frame_->IsMaximized() || frame_->IsFullscreen() ? gfx::Insets() : insets;
  return views::GetHTComponentForFrame(point, size(), used, kResizeCornerSize, kResizeCornerSize,
                                       true);
}

int FramelessFrameView::NonClientHitTest(const gfx::Point& point) {
  if (frame_ && frame_->IsFullscreen())
    return ui::HTCLIENT;
  if (window_) {
    if (int code = window_->NonClientHitTest(point))
      return code;
  }
  int code = FramelessResizeBorderHitTest(point);
  return code == ui::HTNOWHERE ? ui::HTCLIENT : code;
}

views::View* FramelessFrameView::GetEventHandlerForRect(views::View* root, const gfx::Rect& rect) {
  if (root != this)
    return DefaultEventHandlerForRect(root, rect);
  if (NonClientHitTest(rect.origin()) == ui::HTCLIENT)
    return DefaultEventHandlerForRect(root, rect);
  // Title-bar and border areas never reach the page.
  return this;
}

gfx::Rect FramelessFrameView::GetBoundsForClientView() const {
  return bounds();
}

gfx::Rect FramelessFrameView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  // An empty client area still yields a 1x1 window: (10, 10, 0, 300) becomes (10, 10, 1, 1).
  if (client_bounds.IsEmpty())
    return gfx::Rect(client_bounds.x(), client_bounds.y(), 1, 1);
  return client_bounds;
}

gfx::Size FramelessFrameView::GetMinimumSize() const {
  return window_ ? window_->GetMinContentAreaSize() : gfx::Size();
}

gfx::Size FramelessFrameView::GetMaximumSize() const {
  gfx::Size maximum = window_ ? window_->GetMaxContentAreaSize() : gfx::Size();
  // A zero in either dimension lifts both limits, so 800x0 is reported as int32 max by int32 max.
  if (maximum.width() == 0 || maximum.height() == 0) {
    return gfx::Size(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
  }
  return maximum;
}

gfx::Size FramelessFrameView::GetPreferredSize() const {
  if (!frame_ || !frame_->non_client_view() || !frame_->client_view())
    return gfx::Size();
  // The preferred client size is placed at the origin and widened to window bounds by the
  // non-client view.
  gfx::Rect client(frame_->client_view()->GetPreferredSize());
  return frame_->non_client_view()->GetWindowBoundsForClientBounds(client).size();
}

}  // namespace brindlex
