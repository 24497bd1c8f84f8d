#include "src/ui/toolkit_frame_view_win.h"

#include "engine/ui/widget.h"
#include "src/ui/toolkit_host_window_win.h"

namespace brindlex {

gfx::Size CaptionButtonContainer::GetPreferredSize() const {
  int32_t buttons =
      (minimize.visible ? 1 : 0) + (maximize.visible ? 1 : 0) + (close.visible ? 1 : 0);
  return gfx::Size(buttons * kButtonWidth, kButtonHeight);
}

ToolkitFrameView::ToolkitFrameView() = default;

ToolkitFrameView::~ToolkitFrameView() = default;

void ToolkitFrameView::Init(HostWindow* window, views::Widget* frame) {
  FramelessFrameView::Init(window, frame);
  if (window->caption_style() == CaptionStyle::kHidden && window->caption_button_overlay()) {
    caption_buttons_ = AddChildView(std::make_unique<CaptionButtonContainer>());
    UpdateCaptionButtons(caption_buttons_, window);
    RefreshCaptionButtonArea(this);
  }
}

int ToolkitFrameView::NonClientHitTest(const gfx::Point& point) {
  // The system's frame answers for a framed window; the whole view is its client area.
  if (window() && window()->has_frame())
    return ui::HTCLIENT;
  if (caption_buttons_ && caption_buttons_->bounds().Contains(point))
    return ui::HTCLIENT;
  return FramelessFrameView::NonClientHitTest(point);
}

gfx::Rect ToolkitFrameView::GetBoundsForClientView() const {
  return GetLocalBounds();
}

gfx::Rect ToolkitFrameView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  if (window() && window()->has_frame())
    return views::NonClientFrameView::GetWindowBoundsForClientBounds(client_bounds);
  return FramelessFrameView::GetWindowBoundsForClientBounds(client_bounds);
}

void ToolkitFrameView::Layout() {
  if (caption_buttons_) {
    gfx::Size preferred = caption_buttons_->GetPreferredSize();
    int32_t height = window() && window()->caption_button_overlay_height() > 0
                         ? window()->caption_button_overlay_height()
                         : preferred.height();
    gfx::Rect area(std::max(0, width() - preferred.width()), 0, preferred.width(), height);
    caption_buttons_->SetBoundsRect(area);
    if (window() && window()->GetCaptionAreaRect() != area) {
      window()->SetCaptionAreaRect(area);
      window()->NotifyCaptionAreaChanged();
    }
  }
  views::View::Layout();
}

void UpdateCaptionButtons(CaptionButtonContainer* container, HostWindow* window) {
  if (!container || !window)
    return;
  container->minimize.visible = window->IsWindowMinimizable();
  container->minimize.enabled = window->IsWindowMinimizable();
  container->maximize.visible = window->IsWindowMaximizable();
  container->maximize.enabled = window->IsWindowMaximizable() && window->IsWindowResizable();
  container->maximize_shows_restore = window->IsWindowMaximized();
  container->close.visible = true;
  container->close.enabled = window->IsWindowClosable();
  container->InvalidateLayout();
  container->SchedulePaint();
}

void RefreshCaptionButtonArea(ToolkitFrameView* frame_view) {
  CaptionButtonContainer* container = frame_view ? frame_view->caption_button_container() : nullptr;
  if (!container)
    return;
  // Only a window's own toolkit frame holds a caption-button container.
  auto* window = static_cast<ToolkitHostWindow*>(frame_view->window());
  container->SetBackgroundColor(window->overlay_button_color());
  frame_view->InvalidateLayout();
  frame_view->Layout();
  container->SchedulePaint();
}

}  // namespace brindlex
