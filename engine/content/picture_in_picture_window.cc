/*
 * Wraps a frameless top-level widget as a small floating window. The constructor sets up the
 * delegate, then initialises the widget with it and raises its level, but leaves showing to
 * Show(). The other methods pass through to the widget, which stays allocated after Close() so
 * that IsClosed() can still be asked.
 */
#include "engine/content/picture_in_picture_window.h"

#include <utility>

#include "engine/ui/screen.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_delegate.h"

namespace content {
namespace {

// Above normal windows, as a floating video must be to stay in sight.
constexpr int kFloatingZOrderLevel = 1;

gfx::Rect InitialBounds() {
  const gfx::Size& size = kPictureInPictureWindowSize;
  display::Screen* screen = display::Screen::GetScreen();
  if (!screen)
    return gfx::Rect(0, 0, size.width(), size.height());
  // Work area and not full display, so that a taskbar is not covered. A work area of 1920 x 1040
  // at 0,0 puts the 400 x 225 window at 1520,815.
  const gfx::Rect& area = screen->GetPrimaryDisplay().work_area();
  return gfx::Rect(area.right() - size.width(), area.bottom() - size.height(), size.width(),
                   size.height());
}

}  // namespace

// static
std::unique_ptr<PictureInPictureWindow> PictureInPictureWindow::Create(
    PictureInPictureWindowController* controller) {
  return std::unique_ptr<PictureInPictureWindow>(new PictureInPictureWindow(controller));
}

PictureInPictureWindow::PictureInPictureWindow(PictureInPictureWindowController* controller)
    : controller_(controller),
      delegate_(std::make_unique<views::WidgetDelegate>()),
      widget_(std::make_unique<views::Widget>()) {
  // The unique_ptr member owns the delegate; a widget that owned it too would delete it a second
  // time.
  delegate_->SetOwnedByWidget(false);
  delegate_->SetCanMaximize(false);
  delegate_->SetCanResize(true);
  views::Widget::InitParams params(views::Widget::InitParams::Type::kWindow);
  params.delegate = delegate_.get();
  params.bounds = InitialBounds();
  params.remove_standard_frame = true;
  params.name = "PictureInPictureWindow";
  widget_->Init(std::move(params));
  widget_->SetZOrderLevel(kFloatingZOrderLevel);
}

PictureInPictureWindow::~PictureInPictureWindow() {
  Close();
  // The widget goes while the delegate it points to is still alive.
  widget_.reset();
}

views::ToolkitWindow* PictureInPictureWindow::GetNativeWindow() const {
  return widget_->IsClosed() ? nullptr : widget_->GetNativeWindow();
}

void PictureInPictureWindow::Show() {
  // Shown without activation, so the window that the user is working in keeps the focus.
  widget_->ShowInactive();
}

void PictureInPictureWindow::Hide() {
  widget_->Hide();
}

bool PictureInPictureWindow::IsVisible() const {
  return widget_->IsVisible();
}

void PictureInPictureWindow::Close() {
  // Makes a second call harmless: the controller closes the window and then deletes it, which runs
  // Close() again from the destructor.
  if (!widget_->IsClosed())
    widget_->CloseNow();
}

bool PictureInPictureWindow::IsClosed() const {
  return widget_->IsClosed();
}

gfx::Rect PictureInPictureWindow::GetBounds() const {
  return widget_->GetWindowBoundsInScreen();
}

}  // namespace content
