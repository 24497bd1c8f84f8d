/*
 * Lays out the row of caption buttons over a frameless window and answers hit tests, bounds and
 * layout for the window's frame. The container works out button positions afresh from the visible
 * flags, so its preferred size, hit testing and hovering agree without stored rectangles. The
 * window's abilities flow in through UpdateCaptionButtons; Layout then gives the container its
 * bounds and publishes that area to the window. A framed window leaves hit testing and window
 * bounds to the system's frame.
 */
#include "src/ui/toolkit_frame_view_win.h"

#include "engine/ui/widget.h"
#include "src/ui/toolkit_host_window_win.h"

namespace brindlex {

std::u16string CaptionButtonTooltip(CaptionButtonKind kind) {
  switch (kind) {
    case CaptionButtonKind::kMinimize:
      return u"Minimize";
    case CaptionButtonKind::kMaximize:
      return u"Maximize";
    case CaptionButtonKind::kRestore:
      return u"Restore";
    case CaptionButtonKind::kClose:
      return u"Close";
  }
  return std::u16string();
}

// The extra pixel depends on what is already in the list, not on the kind. With all three visible
// the widths are 45, 46 and 46, together 137; with minimize hidden, maximize becomes the first and
// the row is 45 + 46 = 91 wide.
std::vector<std::pair<CaptionButtonKind, int32_t>> CaptionButtonContainer::VisibleButtons() const {
  std::vector<std::pair<CaptionButtonKind, int32_t>> buttons;
  auto add = [&](bool visible, CaptionButtonKind kind) {
    if (visible)
      buttons.emplace_back(kind, buttons.empty() ? kButtonWidth : kButtonWidth + 1);
  };
  add(minimize.visible, CaptionButtonKind::kMinimize);
  add(maximize.visible,
      maximize_shows_restore ? CaptionButtonKind::kRestore : CaptionButtonKind::kMaximize);
  add(close.visible, CaptionButtonKind::kClose);
  return buttons;
}

gfx::Size CaptionButtonContainer::GetPreferredSize() const {
  int32_t width = 0;
  for (const auto& [kind, button_width] : VisibleButtons())
    width += button_width;
  return gfx::Size(width, kButtonHeight);
}

std::optional<CaptionButtonKind> CaptionButtonContainer::ButtonAt(const gfx::Point& point) const {
  // The real height counts here, not kButtonHeight: Layout can make the container taller, and one
  // 40 high answers down to y 39.
  if (point.y() < 0 || point.y() >= height())
    return std::nullopt;
  // The row is aligned to the container's end.
  int32_t x = width() - GetPreferredSize().width();
  // In a container 200 wide with three buttons the row starts at 200 - 137 = 63: minimize covers
  // 63 to 107, maximize 108 to 153 and close 154 to 199.
  for (const auto& [kind, button_width] : VisibleButtons()) {
    if (point.x() >= x && point.x() < x + button_width)
      return kind;
    x += button_width;
  }
  return std::nullopt;
}

CaptionButtonContainer::ButtonState& CaptionButtonContainer::StateOf(CaptionButtonKind kind) {
  switch (kind) {
    case CaptionButtonKind::kMinimize:
      return minimize;
    case CaptionButtonKind::kClose:
      return close;
    default:
      return maximize;
  }
}

void CaptionButtonContainer::HoverAt(const gfx::Point& point) {
  const std::optional<CaptionButtonKind> hovered = ButtonAt(point);
  for (CaptionButtonKind kind :
       {CaptionButtonKind::kMinimize, CaptionButtonKind::kMaximize, CaptionButtonKind::kClose}) {
    // States are compared by address, not by kind: ButtonAt may answer kRestore, which shares its
    // state with the kMaximize this loop goes through.
    StateOf(kind).hovered = hovered && &StateOf(*hovered) == &StateOf(kind);
  }
  SchedulePaint();
}

void CaptionButtonContainer::ResetStates() {
  for (ButtonState* state : {&minimize, &maximize, &close}) {
    state->hovered = false;
    state->pressed = false;
  }
  InvalidateLayout();
  SchedulePaint();
}

ToolkitFrameView::ToolkitFrameView() = default;

ToolkitFrameView::~ToolkitFrameView() = default;

void ToolkitFrameView::Init(HostWindow* window, views::Widget* frame) {
  // The base class gets the window first, because RefreshCaptionButtonArea below reads window()
  // back and uses it unchecked.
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
  if (caption_buttons_ && caption_buttons_->bounds().Contains(point)) {
    const gfx::Point in_container(point.x() - caption_buttons_->x(),
                                  point.y() - caption_buttons_->y());
    // A point on no button is passed off as kMaximize just to reach the default case, which asks
    // ButtonAt again to tell the maximize or restore button from bare caption.
    switch (caption_buttons_->ButtonAt(in_container).value_or(CaptionButtonKind::kMaximize)) {
      case CaptionButtonKind::kMinimize:
        return ui::HTMINBUTTON;
      case CaptionButtonKind::kClose:
        return ui::HTCLOSE;
      default:
        // Between the buttons the container is caption.
        return caption_buttons_->ButtonAt(in_container) ? ui::HTMAXBUTTON : ui::HTCAPTION;
    }
  }
  return FramelessFrameView::NonClientHitTest(point);
}

gfx::Rect ToolkitFrameView::GetBoundsForClientView() const {
  return GetLocalBounds();
}

gfx::Rect ToolkitFrameView::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  // Skips the frameless base class, so that the system's frame metrics are used.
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
    // The area is stored before the notification, so observers read the new one. If an observer
    // causes another layout, the areas are equal by then and the exchange ends.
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
  // A window that can be maximized but not resized still shows the button, disabled.
  container->maximize.enabled = window->IsWindowMaximizable() && window->IsWindowResizable();
  container->maximize_shows_restore = window->IsWindowMaximized();
  container->close.visible = true;
  container->close.enabled = window->IsWindowClosable();
  // Showing or hiding a button changes the row's width, so the container must be laid out again.
  container->InvalidateLayout();
  container->SchedulePaint();
}

void ResetCaptionButtonStates(ToolkitFrameView* frame_view) {
  if (CaptionButtonContainer* container =
          frame_view ? frame_view->caption_button_container() : nullptr) {
    container->ResetStates();
  }
}

void RefreshCaptionButtonArea(ToolkitFrameView* frame_view) {
  CaptionButtonContainer* container = frame_view ? frame_view->caption_button_container() : nullptr;
  if (!container)
    return;
  // Only a window's own toolkit frame holds a caption-button container.
  auto* window = static_cast<ToolkitHostWindow*>(frame_view->window());
  container->SetBackgroundColor(window->overlay_button_color());
  frame_view->InvalidateLayout();
  // Laid out directly rather than left to the next pass, so the window's caption area is up to
  // date on return.
  frame_view->Layout();
  container->SchedulePaint();
}

}  // namespace brindlex
