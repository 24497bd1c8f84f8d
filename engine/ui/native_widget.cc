/*
 * Carries out a widget's window operations in two ways: a desktop widget drives a system window,
 * while a child has no window and only keeps its bounds and a visibility flag. Calls go down to
 * the window, and its messages come back through WindowProcedure and HandleMessage, which tell the
 * widget; a child tells its widget directly. SetActive keeps the process-wide active pointer and
 * each object's own flag in step. Closing ends with a call to the widget that may delete this
 * object.
 */
#include "engine/ui/native_widget.h"

#include "engine/base/logging.h"
#include "engine/ui/drag_drop.h"
#include "engine/ui/screen.h"
#include "winsys/window/window.h"

namespace views {

namespace {

// The native widget whose window is active; at most one in the process.
NativeWidget* g_active_native_widget = nullptr;

// A RECT holds edges where gfx::Rect holds a size: x 10 and width 30 become left 10 and right 40,
// and FromRECT gets the width back as 40 - 10.
winsys::RECT ToRECT(const gfx::Rect& rect) {
  return winsys::RECT{rect.x(), rect.y(), rect.right(), rect.bottom()};
}

gfx::Rect FromRECT(const winsys::RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Window calls work in physical pixels and the widget's bounds are in DIPs; these two helpers
// cross between them.
gfx::Rect ToDip(const gfx::Rect& pixels) {
  return display::Screen::GetScreen()->ScreenToDIPRect(pixels);
}

gfx::Rect ToPixels(const gfx::Rect& dips) {
  return display::Screen::GetScreen()->DIPToScreenRect(dips);
}

// Windows and panels get the system's caption and sizing frame; the other types are bare popups.
winsys::DWORD StyleFor(const Widget::InitParams& params) {
  using Type = Widget::InitParams::Type;
  return params.type == Type::kWindow || params.type == Type::kPanel ? winsys::WS_OVERLAPPEDWINDOW
                                                                     : winsys::WS_POPUP;
}

winsys::DWORD ExtendedStyleFor(const Widget::InitParams& params) {
  using Type = Widget::InitParams::Type;
  winsys::DWORD ex_style = 0;
  // Activate() reads this style back from the window and refuses to activate it.
  if (params.activatable == Widget::InitParams::Activatable::kNo)
    ex_style |= winsys::WS_EX_NOACTIVATE;
  if (params.type == Type::kMenu || params.type == Type::kTooltip || params.type == Type::kDrag)
    ex_style |= winsys::WS_EX_TOOLWINDOW | winsys::WS_EX_TOPMOST;
  return ex_style;
}

}  // namespace

NativeWidget::NativeWidget(Kind kind, Widget* widget) : kind_(kind), widget_(widget) {
  CHECK(widget_);
}

NativeWidget::~NativeWidget() {
  if (g_active_native_widget == this)
    g_active_native_widget = nullptr;
  if (hwnd_) {
    // The member is cleared before the window is destroyed, and the user data set to zero makes
    // WindowProcedure pass the destroy messages to DefWindowProc instead of to this half-destroyed
    // object.
    winsys::HWND hwnd = hwnd_;
    hwnd_ = nullptr;
    // Too late to tell the widget: it is the one deleting this.
    winsys::SetWindowLongPtr(hwnd, winsys::GWLP_USERDATA, 0);
    winsys::DestroyWindow(hwnd);
  }
}

void NativeWidget::InitNativeWidget(const Widget::InitParams& params) {
  // Both kinds have a toolkit window. A child stops after this with `hwnd_` null, which the
  // methods below test for, and without a compositor or drag-and-drop client of its own.
  toolkit_window_ = std::make_unique<ToolkitWindow>(widget_, params.parent);
  if (kind_ == Kind::kChild) {
    child_bounds_ = params.bounds;
    return;
  }
  gfx::Rect pixels = ToPixels(params.bounds);
  winsys::HWND owner = params.parent ? params.parent->GetHostHandle() : nullptr;
  hwnd_ = winsys::CreateWindowEx(ExtendedStyleFor(params), kWindowClassName, u"", StyleFor(params),
                                 pixels.x(), pixels.y(), pixels.width(), pixels.height(), owner,
                                 &NativeWidget::WindowProcedure, this);
  CHECK(hwnd_);
  toolkit_window_->set_host_handle(hwnd_);
  toolkit_window_->RegisterForCapture();
  compositor_ = std::make_unique<ui::Compositor>();
  drag_drop_client_ = std::make_unique<DragDropClient>();
  toolkit_window_->set_drag_drop_client(drag_drop_client_.get());
}

winsys::LRESULT NativeWidget::WindowProcedure(winsys::HWND hwnd,
                                              winsys::UINT message,
                                              winsys::WPARAM wparam,
                                              winsys::LPARAM lparam) {
  auto* self =
      reinterpret_cast<NativeWidget*>(winsys::GetWindowLongPtr(hwnd, winsys::GWLP_USERDATA));
  // Messages can arrive while no object is attached: early in creation, or after the destructor
  // has cleared the pointer.
  if (!self)
    return winsys::DefWindowProc(hwnd, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

winsys::LRESULT NativeWidget::HandleMessage(winsys::UINT message,
                                            winsys::WPARAM wparam,
                                            winsys::LPARAM lparam) {
  winsys::LRESULT result = 0;
  // A message consumed here skips the switch below, and its result goes back to the system as it
  // is.
  if (PreHandleMessage(message, wparam, lparam, &result))
    return result;
  switch (message) {
    // Only passes the request on; the window stays until Close() or the destructor destroys it.
    case winsys::WM_CLOSE:
      widget_->OnNativeWidgetCloseRequested();
      return 0;
    case winsys::WM_SIZE:
      NotifyBoundsChanged();
      return 0;
    case winsys::WM_MOVE:
      widget_->OnNativeWidgetMove();
      NotifyBoundsChanged();
      return 0;
    case winsys::WM_ACTIVATE:
      SetActive(winsys::LOWORD(wparam) != 0);
      return 0;
    case winsys::WM_DESTROY:
      // Cleared before the widget hears of the destruction, so that no later activation calls into
      // a dying object.
      if (g_active_native_widget == this)
        g_active_native_widget = nullptr;
      widget_->OnNativeWidgetDestroying();
      return 0;
    case winsys::WM_NCDESTROY:
      // The handle is dead from here on; clearing it keeps the destructor from destroying the
      // window a second time.
      hwnd_ = nullptr;
      // May delete this native widget with its widget: nothing may follow.
      widget_->OnNativeWidgetDestroyed();
      return 0;
    default:
      return winsys::DefWindowProc(hwnd_, message, wparam, lparam);
  }
}

void NativeWidget::SetActive(bool active) {
  // Makes repeated reports harmless: Activate() and a WM_ACTIVATE for the same change notify the
  // widget once.
  if (active == active_)
    return;
  // The previous holder is deactivated first, so its widget hears of the loss before this one
  // hears of the gain, and two are never marked active at once.
  if (active && g_active_native_widget && g_active_native_widget != this)
    g_active_native_widget->SetActive(false);
  // The flag and the pointer are updated before the widget is called, so that IsActive() already
  // gives the new answer inside the notification.
  active_ = active;
  if (active)
    g_active_native_widget = this;
  else if (g_active_native_widget == this)
    g_active_native_widget = nullptr;
  widget_->OnNativeWidgetActivationChanged(active);
}

void NativeWidget::NotifyBoundsChanged() {
  widget_->OnNativeWidgetBoundsChanged();
}

void NativeWidget::Show(ShowState state, const gfx::Rect& restore_bounds) {
  bool was_visible = IsVisible();
  if (kind_ == Kind::kChild) {
    child_visible_ = true;
  } else if (hwnd_) {
    // Sets where the window will go when it is later restored. This has to come before the window
    // is maximized or minimized, and the other states ignore `restore_bounds`.
    if (!restore_bounds.IsEmpty() &&
        (state == ShowState::kMaximized || state == ShowState::kMinimized)) {
      winsys::WINDOWPLACEMENT placement;
      winsys::GetWindowPlacement(hwnd_, &placement);
      placement.rcNormalPosition = ToRECT(ToPixels(restore_bounds));
      winsys::SetWindowPlacement(hwnd_, &placement);
    }
    switch (state) {
      case ShowState::kMaximized:
        Maximize();
        break;
      case ShowState::kMinimized:
        winsys::ShowWindow(hwnd_, winsys::SW_SHOWMINIMIZED);
        break;
      case ShowState::kInactive:
        winsys::ShowWindow(hwnd_, winsys::SW_SHOWNOACTIVATE);
        break;
      case ShowState::kFullscreen:
        // Shown normally first, so that SetFullscreen records the normal bounds as the ones to
        // return to.
        winsys::ShowWindow(hwnd_, winsys::SW_SHOWNORMAL);
        SetFullscreen(true);
        break;
      case ShowState::kDefault:
      case ShowState::kNormal:
        winsys::ShowWindow(hwnd_, winsys::SW_SHOWNORMAL);
        break;
    }
    // The handle is compared because the system may not have made this window active; showing it
    // alone does not prove activation.
    bool activates = state != ShowState::kInactive && state != ShowState::kMinimized;
    if (activates && winsys::GetActiveWindow() == hwnd_)
      SetActive(true);
    if (state == ShowState::kMinimized && active_)
      SetActive(false);
  }
  // Reported only on a change from hidden to visible; showing a visible widget again is silent.
  if (!was_visible && IsVisible())
    widget_->OnNativeWidgetVisibilityChanged(true);
}

void NativeWidget::Hide() {
  bool was_visible = IsVisible();
  if (kind_ == Kind::kChild)
    child_visible_ = false;
  else if (hwnd_)
    winsys::ShowWindow(hwnd_, winsys::SW_HIDE);
  // A hidden widget does not stay active; this comes before the visibility notification, so the
  // widget hears of the deactivation first.
  if (active_)
    SetActive(false);
  if (was_visible)
    widget_->OnNativeWidgetVisibilityChanged(false);
}

bool NativeWidget::IsVisible() const {
  if (kind_ == Kind::kChild)
    return child_visible_;
  return hwnd_ && winsys::IsWindowVisible(hwnd_);
}

void NativeWidget::Activate() {
  if (kind_ == Kind::kChild || !hwnd_)
    return;
  if (winsys::GetWindowLongPtr(hwnd_, winsys::GWL_EXSTYLE) & winsys::WS_EX_NOACTIVATE)
    return;
  // SetActive is called directly as well, so the state is right on return even if no activation
  // message came; its early return absorbs the duplicate.
  winsys::SetForegroundWindow(hwnd_);
  SetActive(true);
}

void NativeWidget::Deactivate() {
  if (!active_)
    return;
  // Only a window that the system considers active is deactivated there, so another window's
  // activation is left alone.
  if (hwnd_ && winsys::GetActiveWindow() == hwnd_)
    winsys::SetActiveWindow(nullptr);
  SetActive(false);
}

bool NativeWidget::IsActive() const {
  return active_;
}

void NativeWidget::Maximize() {
  if (kind_ == Kind::kChild || !hwnd_)
    return;
  // The display is chosen from the bounds the window has before it is maximized.
  const display::Display& display =
      display::Screen::GetScreen()->GetDisplayMatching(GetWindowBoundsInScreen());
  // The system places a maximized window on its display's work area; the messages the two
  // changes send tell the widget.
  gfx::Rect work_area = ToPixels(display.work_area());
  winsys::ShowWindow(hwnd_, winsys::SW_SHOWMAXIMIZED);
  winsys::SetWindowPos(hwnd_, nullptr, work_area.x(), work_area.y(), work_area.width(),
                       work_area.height(), winsys::SWP_NOZORDER | winsys::SWP_NOACTIVATE);
  if (winsys::GetActiveWindow() == hwnd_)
    SetActive(true);
}

void NativeWidget::Minimize() {
  if (kind_ == Kind::kChild || !hwnd_)
    return;
  winsys::ShowWindow(hwnd_, winsys::SW_MINIMIZE);
  if (active_)
    SetActive(false);
}

void NativeWidget::Restore() {
  if (kind_ == Kind::kChild || !hwnd_)
    return;
  // Leaving fullscreen is the whole restore in this case: SetFullscreen puts the earlier bounds
  // back, and a second Restore() is needed for anything further.
  if (fullscreen_) {
    SetFullscreen(false);
    return;
  }
  winsys::ShowWindow(hwnd_, winsys::SW_RESTORE);
  if (winsys::GetActiveWindow() == hwnd_)
    SetActive(true);
}

bool NativeWidget::IsMaximized() const {
  return hwnd_ && winsys::IsZoomed(hwnd_);
}

bool NativeWidget::IsMinimized() const {
  return hwnd_ && winsys::IsIconic(hwnd_);
}

void NativeWidget::SetFullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_ || kind_ == Kind::kChild || !hwnd_)
    return;
  // Must be read before `fullscreen_` is set: once it is, GetRestoredBounds() returns this same
  // member, and the real bounds would never be stored.
  if (fullscreen)
    bounds_before_fullscreen_ = GetRestoredBounds();
  fullscreen_ = fullscreen;
  if (fullscreen) {
    const display::Display& display =
        display::Screen::GetScreen()->GetDisplayMatching(GetWindowBoundsInScreen());
    // Fullscreen covers the display's whole pixel bounds, unlike Maximize(), which uses the work
    // area.
    gfx::Rect pixels = display.GetPixelBounds();
    winsys::SetWindowPos(hwnd_, nullptr, pixels.x(), pixels.y(), pixels.width(), pixels.height(),
                         winsys::SWP_NOZORDER | winsys::SWP_NOACTIVATE);
  } else {
    gfx::Rect pixels = ToPixels(bounds_before_fullscreen_);
    winsys::SetWindowPos(hwnd_, nullptr, pixels.x(), pixels.y(), pixels.width(), pixels.height(),
                         winsys::SWP_NOZORDER | winsys::SWP_NOACTIVATE);
  }
}

void NativeWidget::SetBounds(const gfx::Rect& bounds) {
  if (kind_ == Kind::kDesktop) {
    if (!hwnd_)
      return;
    // The window's size and move messages tell the widget.
    gfx::Rect pixels = ToPixels(bounds);
    winsys::SetWindowPos(hwnd_, nullptr, pixels.x(), pixels.y(), pixels.width(), pixels.height(),
                         winsys::SWP_NOZORDER | winsys::SWP_NOACTIVATE);
    return;
  }
  // A child has no window messages, so the notifications are made here, after the new bounds are
  // stored. A changed size alone reports bounds only; a changed origin reports a move too.
  gfx::Rect before = child_bounds_;
  child_bounds_ = bounds;
  if (bounds == before)
    return;
  NotifyBoundsChanged();
  if (bounds.origin() != before.origin())
    widget_->OnNativeWidgetMove();
}

gfx::Rect NativeWidget::GetWindowBoundsInScreen() const {
  if (kind_ == Kind::kChild)
    return child_bounds_;
  winsys::RECT rect;
  // Without a window, or when the system cannot give its rectangle, the answer is an empty
  // rectangle.
  if (!hwnd_ || !winsys::GetWindowRect(hwnd_, &rect))
    return gfx::Rect();
  return ToDip(FromRECT(rect));
}

gfx::Rect NativeWidget::GetClientAreaBoundsInScreen() const {
  if (kind_ == Kind::kChild || !hwnd_ || !widget_->ShouldUseNativeFrame())
    return GetWindowBoundsInScreen();
  winsys::RECT window;
  winsys::GetWindowRect(hwnd_, &window);
  // Adjusting an empty rectangle yields the frame's thickness on each side, with left and top
  // negative. With a frame of {-8, -31, 8, 8}, a window from (100, 100) to (500, 400) has its
  // client area at (108, 131), 400 - 16 = 384 wide and 300 - 39 = 261 high.
  winsys::RECT frame{0, 0, 0, 0};
  auto style = static_cast<winsys::DWORD>(winsys::GetWindowLongPtr(hwnd_, winsys::GWL_STYLE));
  auto ex_style = static_cast<winsys::DWORD>(winsys::GetWindowLongPtr(hwnd_, winsys::GWL_EXSTYLE));
  winsys::AdjustWindowRectEx(&frame, style, false, ex_style);
  gfx::Rect client(window.left - frame.left, window.top - frame.top,
                   (window.right - window.left) - (frame.right - frame.left),
                   (window.bottom - window.top) - (frame.bottom - frame.top));
  return ToDip(client);
}

gfx::Rect NativeWidget::GetRestoredBounds() const {
  if (fullscreen_)
    return bounds_before_fullscreen_;
  // While minimized or maximized, the current rectangle is not the one to return to, so the normal
  // position kept by the system is used.
  if (kind_ == Kind::kDesktop && hwnd_ && (IsMinimized() || IsMaximized())) {
    winsys::WINDOWPLACEMENT placement;
    winsys::GetWindowPlacement(hwnd_, &placement);
    return ToDip(FromRECT(placement.rcNormalPosition));
  }
  return GetWindowBoundsInScreen();
}

gfx::Rect NativeWidget::GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const {
  if (kind_ == Kind::kChild || !hwnd_ || !widget_->ShouldUseNativeFrame())
    return client_bounds;
  // The reverse of the client calculation: the frame is added around the client rectangle, moving
  // left and top outwards.
  winsys::RECT rect = ToRECT(client_bounds);
  auto style = static_cast<winsys::DWORD>(winsys::GetWindowLongPtr(hwnd_, winsys::GWL_STYLE));
  auto ex_style = static_cast<winsys::DWORD>(winsys::GetWindowLongPtr(hwnd_, winsys::GWL_EXSTYLE));
  winsys::AdjustWindowRectEx(&rect, style, false, ex_style);
  return FromRECT(rect);
}

void NativeWidget::SetZOrderLevel(int level) {
  // Kept even without a window. For the window only zero or nonzero matters, and the flags make
  // the system ignore the zero position and size.
  z_order_level_ = level;
  if (!hwnd_)
    return;
  winsys::SetWindowPos(hwnd_, level != 0 ? winsys::HWND_TOPMOST : winsys::HWND_NOTOPMOST, 0, 0, 0,
                       0, winsys::SWP_NOMOVE | winsys::SWP_NOSIZE | winsys::SWP_NOACTIVATE);
}

void NativeWidget::FlashFrame(bool flash) {
  flashing_ = flash;
  if (!hwnd_)
    return;
  winsys::FLASHWINFO info;
  info.hwnd = hwnd_;
  info.dwFlags = flash ? winsys::FLASHW_ALL : winsys::FLASHW_STOP;
  winsys::FlashWindowEx(&info);
}

void NativeWidget::SetTitle(const std::u16string& title) {
  if (hwnd_)
    winsys::SetWindowText(hwnd_, title);
}

void NativeWidget::SchedulePaintInRect(const gfx::Rect& rect) {
  if (!hwnd_)
    return;
  winsys::RECT pixels = ToRECT(ToPixels(rect));
  // The last argument leaves the background unerased before the repaint.
  winsys::InvalidateRect(hwnd_, &pixels, false);
}

void NativeWidget::Close() {
  if (hwnd_) {
    // The destroy messages tell the widget.
    winsys::DestroyWindow(hwnd_);
    return;
  }
  // A child has no window to send destroy messages, so the same two notifications are made here,
  // in the same order.
  if (kind_ == Kind::kChild) {
    child_visible_ = false;
    widget_->OnNativeWidgetDestroying();
    // May delete this native widget with its widget: nothing may follow.
    widget_->OnNativeWidgetDestroyed();
  }
}

}  // namespace views
