/*
 * Turns the system's messages for a toolkit window into notifications and state changes of its
 * ToolkitHostWindow. PreHandleMessage is the entry: it passes a message to a handler and returns
 * true when the message is answered here, false to let it go on. The handlers share the window's
 * SystemState, which carries the last show state, the drag marks, pending bounds and the normal
 * rectangle from one message to the next. Beside that, the code keeps one desktop mouse hook for
 * the windows that forward mouse moves, and makes the title bar follow the dark theme while the
 * window handle exists.
 */
#include "src/ui/toolkit_native_widget_win.h"

#include <array>
#include <set>

#include "engine/base/task_runner.h"
#include "engine/ui/native_theme.h"
#include "src/ui/toolkit_frame_view_win.h"
#include "src/ui/toolkit_host_window_win.h"
#include "winsys/window/dwm.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

namespace {

// The system's application commands, by number (1 to 53).
constexpr std::array<const char*, 53> kAppCommandNames = {
    "browser-backward",
    "browser-forward",
    "browser-refresh",
    "browser-stop",
    "browser-search",
    "browser-favorites",
    "browser-home",
    "volume-mute",
    "volume-down",
    "volume-up",
    "media-nexttrack",
    "media-previoustrack",
    "media-stop",
    "media-play-pause",
    "launch-mail",
    "launch-media-select",
    "launch-app1",
    "launch-app2",
    "bass-down",
    "bass-boost",
    "bass-up",
    "treble-down",
    "treble-up",
    "microphone-volume-mute",
    "microphone-volume-down",
    "microphone-volume-up",
    "help",
    "find",
    "new",
    "open",
    "close",
    "save",
    "print",
    "undo",
    "redo",
    "copy",
    "cut",
    "paste",
    "reply-to-mail",
    "forward-mail",
    "send-mail",
    "spell-check",
    "dictate-or-command-control-toggle",
    "mic-on-off-toggle",
    "correction-list",
    "media-play",
    "media-pause",
    "media-record",
    "media-fast-forward",
    "media-rewind",
    "media-channel-up",
    "media-channel-down",
    "delete",
};

ResizeEdge EdgeFromSizing(winsys::WPARAM edge) {
  switch (edge) {
    case winsys::WMSZ_LEFT:
      return ResizeEdge::kLeft;
    case winsys::WMSZ_RIGHT:
      return ResizeEdge::kRight;
    case winsys::WMSZ_TOP:
      return ResizeEdge::kTop;
    case winsys::WMSZ_TOPLEFT:
      return ResizeEdge::kTopLeft;
    case winsys::WMSZ_TOPRIGHT:
      return ResizeEdge::kTopRight;
    case winsys::WMSZ_BOTTOMLEFT:
      return ResizeEdge::kBottomLeft;
    case winsys::WMSZ_BOTTOMRIGHT:
      return ResizeEdge::kBottomRight;
    case winsys::WMSZ_BOTTOM:
    // An unknown edge code is reported as the bottom edge, so the observers get a valid value in
    // any case.
    default:
      return ResizeEdge::kBottom;
  }
}

// Right and bottom are exclusive, so plain differences give the size: {10, 20, 110, 70} becomes
// 100 by 50 at (10, 20).
gfx::Rect FromRECT(const winsys::RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The windows whose mouse moves are forwarded, and the hook that forwards them: it exists exactly
// while a window forwards.
std::set<ToolkitHostWindow*>& ForwardingWindows() {
  // Created on first use and kept for the life of the process, so no destructor runs at exit while
  // a window might still be leaving the set.
  static auto* windows = new std::set<ToolkitHostWindow*>;
  return *windows;
}
// Null while no hook is installed, also after a failed installation. SetMouseForwarding alone
// writes it.
winsys::HHOOK g_forwarding_hook = nullptr;
// Procedure and id together name the subclass, so removal has to use the same pair as
// installation.
constexpr winsys::UINT_PTR kForwardingSubclassId = 1;

// Where a window's forwarded moves go: the child window that takes its input, or the window
// itself while it has none (windows of this platform's model have no such child).
winsys::HWND ForwardingTarget(ToolkitHostWindow* window) {
  winsys::HWND child = window->system_state().child_input_window;
  return child ? child : window->GetWindowHandle();
}

// A window that ignores the mouse but follows its moves must not hear that the mouse left.
winsys::LRESULT ForwardingSubclassProc(winsys::HWND hwnd,
                                       winsys::UINT message,
                                       winsys::WPARAM wparam,
                                       winsys::LPARAM lparam,
                                       winsys::UINT_PTR id,
                                       winsys::DWORD_PTR reference) {
  auto* window = reinterpret_cast<ToolkitHostWindow*>(reference);
  // Only windows marked as forwarding lose the message; for others it goes down the subclass chain
  // like the rest.
  if (message == winsys::WM_MOUSELEAVE && window->system_state().forwarding_mouse)
    return 0;
  return winsys::DefSubclassProc(hwnd, message, wparam, lparam);
}

// Every mouse move of the desktop reaches each forwarding window it lies over, covered or not;
// the hook never swallows input.
winsys::LRESULT ForwardMouseMoves(int code, winsys::WPARAM wparam, winsys::LPARAM lparam) {
  // A negative code must be passed on untouched by the rules for hooks. The system calls a
  // low-level mouse hook on the thread that installed it, through that thread's message loop, so
  // work done here delays the mouse.
  if (code >= 0 && wparam == winsys::WM_MOUSEMOVE) {
    const auto* event = reinterpret_cast<const winsys::MSLLHOOKSTRUCT*>(lparam);
    for (ToolkitHostWindow* window : ForwardingWindows()) {
      winsys::HWND target = ForwardingTarget(window);
      winsys::RECT client;
      // Copied anew for each window, because ScreenToClient overwrites the point with client
      // coordinates.
      winsys::POINT point = event->pt;
      // If either call fails, just this window is skipped; the others still get the move.
      if (!winsys::GetClientRect(target, &client) || !winsys::ScreenToClient(target, &point))
        continue;
      // Right and bottom are outside: a client area 100 wide takes x from 0 to 99.
      if (point.x < client.left || point.x >= client.right || point.y < client.top ||
          point.y >= client.bottom) {
        continue;
      }
      // Packs the point as mouse messages carry it, y in the upper 16 bits and x in the lower.
      // (10, 20) becomes 20 * 65536 + 10, or 1310730.
      const auto position = static_cast<winsys::LPARAM>(
          (static_cast<uint32_t>(point.y & 0xFFFF) << 16) | (point.x & 0xFFFF));
      // Posted, not sent, so the hook returns without waiting for the window to handle the move.
      winsys::PostMessage(target, winsys::WM_MOUSEMOVE, 0, position);
    }
  }
  return winsys::CallNextHookEx(g_forwarding_hook, code, wparam, lparam);
}

}  // namespace

std::string AppCommandToName(int command) {
  // The range is checked on the signed number before the cast. Command 1 is entry 0, so 46 reads
  // entry 45, "media-play"; 0, negative numbers and 54 give the fallback.
  if (command < 1 || command > static_cast<int>(kAppCommandNames.size()))
    return kUnknownAppCommand;
  return kAppCommandNames[static_cast<size_t>(command - 1)];
}

// Starts or stops forwarding for one window and keeps four things in step: the window's flag, the
// set, the subclass and the shared hook. A call that changes nothing returns early, so the
// subclass and the set are touched once for each change.
void SetMouseForwarding(ToolkitHostWindow* window, bool forward) {
  bool& forwarding = window->system_state().forwarding_mouse;
  if (forward == forwarding)
    return;
  forwarding = forward;
  winsys::HWND target = ForwardingTarget(window);
  if (forward) {
    // The set is filled before the hook is installed, so the first move that arrives already finds
    // the window.
    ForwardingWindows().insert(window);
    winsys::SetWindowSubclass(target, &ForwardingSubclassProc, kForwardingSubclassId,
                              reinterpret_cast<winsys::DWORD_PTR>(window));
    // A failed installation is tried again by the next window that starts forwarding.
    if (!g_forwarding_hook)
      g_forwarding_hook =
          winsys::SetWindowsHookEx(winsys::WH_MOUSE_LL, &ForwardMouseMoves, nullptr, 0);
    return;
  }
  ForwardingWindows().erase(window);
  winsys::RemoveWindowSubclass(target, &ForwardingSubclassProc, kForwardingSubclassId);
  // Checked after the window has left the set, so the last one to go removes the hook. Clearing
  // the handle lets the next forwarding window install a new one.
  if (ForwardingWindows().empty() && g_forwarding_hook) {
    winsys::UnhookWindowsHookEx(g_forwarding_hook);
    g_forwarding_hook = nullptr;
  }
}

bool SupportsDarkTitleBar() {
  return winsys::GetSystemBuildNumber() >= kFirstDarkTitleBarBuild;
}

void ApplyDarkTitleBar(winsys::HWND hwnd) {
  // A contrast theme draws its own title bars.
  const ui::NativeTheme* theme = ui::NativeTheme::GetInstanceForNativeUi();
  // Light is written as an explicit 0, so a window that was dark returns to light when the theme
  // changes.
  const uint32_t dark = theme->ShouldUseDarkColors() && !theme->UserHasContrastPreference() ? 1 : 0;
  winsys::DwmSetWindowAttribute(hwnd, winsys::DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
}

// The message handling uses the window without checking it for null, so it must be given and must
// outlive the messages.
ToolkitNativeWidget::ToolkitNativeWidget(ToolkitHostWindow* window, views::Widget* widget)
    : views::NativeWidget(Kind::kDesktop, widget), window_(window) {}

// Usually WM_DESTROY has done this already, and the call then does nothing. It covers a widget
// that goes without that message, which the theme would otherwise still notify.
ToolkitNativeWidget::~ToolkitNativeWidget() {
  StopFollowingSystemTheme();
}

// Can be called repeatedly, since the flag keeps the widget from being registered twice. Without a
// window handle, or on a build without dark title bars, nothing is registered.
void ToolkitNativeWidget::FollowSystemTheme() {
  if (following_theme_ || !hwnd() || !SupportsDarkTitleBar())
    return;
  // Applied at once, because the observer hears only of later changes.
  ApplyDarkTitleBar(hwnd());
  ui::NativeTheme::GetInstanceForNativeUi()->AddObserver(this);
  following_theme_ = true;
}

void ToolkitNativeWidget::StopFollowingSystemTheme() {
  if (!following_theme_)
    return;
  ui::NativeTheme::GetInstanceForNativeUi()->RemoveObserver(this);
  following_theme_ = false;
}

void ToolkitNativeWidget::OnNativeThemeUpdated(ui::NativeTheme* theme) {
  // The theme may change when the handle is already gone; there is nothing to colour then.
  if (!hwnd())
    return;
  ApplyDarkTitleBar(hwnd());
  if (winsys::GetSystemBuildNumber() >= kFirstRepaintingTitleBarBuild)
    return;
  // Earlier builds keep the old colours until the frame is drawn again: an activation message of
  // the other state makes the system draw it, and the window then paints as its activation is.
  const bool active = winsys::GetActiveWindow() == hwnd();
  winsys::SendMessage(hwnd(), winsys::WM_NCACTIVATE, active ? 0 : 1, 0);
}

bool ToolkitNativeWidget::PreHandleMessage(winsys::UINT message,
                                           winsys::WPARAM wparam,
                                           winsys::LPARAM lparam,
                                           winsys::LRESULT* result) {
  // Comes before any filtering, so raw listeners also see the messages caused by restoring the
  // placement below.
  window_->NotifyRawWindowMessage(message, wparam, lparam);
  ToolkitHostWindow::SystemState& state = window_->system_state();
  // SetWindowPlacement sends messages back into this method before it returns. Without this branch
  // its WM_GETMINMAXINFO would start the restoring again, and its WM_SIZE would count as a change
  // made by the user.
  if (state.placement_in_progress) {
    // The system's own answers while the placement is restored here.
    if (message == winsys::WM_NCCALCSIZE)
      return false;
    *result = winsys::DefWindowProc(hwnd(), message, wparam, lparam);
    return true;
  }
  // This number is assigned at run time, so it cannot be a case label. 0 means it is not known,
  // and the check keeps a message numbered 0 from matching.
  if (state.taskbar_created_message != 0 && message == state.taskbar_created_message) {
    window_->taskbar().ReapplyThumbnailButtons(hwnd());
    return true;
  }
  switch (message) {
    // Only observed: returning false lets the toolkit do its own sizing.
    case winsys::WM_SIZE:
      HandleSize(wparam);
      return false;
    case winsys::WM_GETMINMAXINFO:
      RestoreNormalPlacement();
      return false;
    case winsys::WM_SIZING:
    // A false answer leaves the step to the toolkit and the system. 1 is returned when the
    // proposed rectangle was rewritten, so that the system takes the changed one.
    case winsys::WM_MOVING:
      if (!HandleSizingOrMoving(message, wparam, lparam))
        return false;
      *result = 1;
      return true;
    case winsys::WM_EXITSIZEMOVE:
      HandleExitSizeMove();
      return false;
    case winsys::WM_CONTEXTMENU: {
      bool prevent = false;
      // These macros keep the sign, which matters on a display left of or above the main one,
      // where coordinates are negative.
      window_->NotifySystemMenuRequested(winsys::GET_X_LPARAM(lparam), winsys::GET_Y_LPARAM(lparam),
                                         &prevent);
      *result = 0;
      // The system menu opens as usual unless an observer set the flag.
      return prevent;
    }
    case winsys::WM_COMMAND:
      // The upper word tells a thumbnail button's click from other commands, and the lower word
      // holds the button's id.
      if (winsys::HIWORD(wparam) != winsys::THBN_CLICKED)
        return false;
      *result = 0;
      return window_->taskbar().HandleThumbnailButtonClick(winsys::LOWORD(wparam));
    // The system uses the low four bits of the command itself, so they are masked off before the
    // comparison. A double click on the caption sends SC_MAXIMIZE with such bits set and would be
    // missed by a plain comparison.
    case winsys::WM_SYSCOMMAND:
      // The caption's double click and the system menu would maximize it past its emulation.
      return window_->transparent() && (wparam & 0xFFF0) == winsys::SC_MAXIMIZE;
    case winsys::WM_INITMENU:
      if (!window_->transparent())
        return false;
      DisableMaximizeInSystemMenu();
      return true;
    case winsys::WM_PARENTNOTIFY:
      // The first child created becomes the input window; later ones do not replace it.
      if (winsys::LOWORD(wparam) == winsys::WM_CREATE && !state.child_input_window)
        state.child_input_window = reinterpret_cast<winsys::HWND>(lparam);
      return false;
    case winsys::WM_NCMOUSEMOVE:
    case winsys::WM_NCMOUSELEAVE:
    case winsys::WM_NCLBUTTONDOWN:
    case winsys::WM_NCLBUTTONUP:
      if (!HandleCaptionButtonMouse(message, lparam))
        return false;
      *result = 0;
      return true;
    case winsys::WM_APPCOMMAND:
      window_->NotifyAppCommand(AppCommandToName(winsys::GET_APPCOMMAND_LPARAM(lparam)));
      return false;
    case winsys::WM_ENDSESSION:
      // The parameter is false when the session goes on after all.
      if (wparam)
        window_->NotifySystemShutdown();
      return false;
    case winsys::WM_DESTROY:
      // Done while the handle is still there, so no theme change can reach a destroyed window.
      StopFollowingSystemTheme();
      return false;
    default:
      return false;
  }
}

// Compares the kind of size with the last recorded state and notifies on a change. A restored size
// while the state is already normal, as in an ordinary resize, therefore reports no state event.
void ToolkitNativeWidget::HandleSize(winsys::WPARAM kind) {
  ToolkitHostWindow::SystemState& state = window_->system_state();
  views::ShowState last = state.last_window_state;
  if (kind == winsys::SIZE_MINIMIZED || kind == winsys::SIZE_MAXIMIZED) {
    // The normal position to put back when the system asks for the size limits next.
    winsys::WINDOWPLACEMENT placement;
    // The system keeps the normal rectangle while the window is minimized or maximized, so it can
    // still be read now. If the call fails, the earlier value stays.
    if (winsys::GetWindowPlacement(hwnd(), &placement))
      state.last_normal_bounds = FromRECT(placement.rcNormalPosition);
  }
  switch (kind) {
    case winsys::SIZE_MAXIMIZED:
      // Coming back from minimized to maximized is two steps to the observers: restored first,
      // then maximized.
      if (last == views::ShowState::kMinimized)
        window_->NotifyRestored();
      if (last != views::ShowState::kMaximized) {
        // Recorded before the notification, so a size message that an observer causes is compared
        // with the new state.
        state.last_window_state = views::ShowState::kMaximized;
        window_->NotifyMaximized();
        ResetCaptionButtonsIfOverlaid();
      }
      return;
    case winsys::SIZE_MINIMIZED:
      if (last != views::ShowState::kMinimized) {
        state.last_window_state = views::ShowState::kMinimized;
        window_->NotifyMinimized();
      }
      return;
    case winsys::SIZE_RESTORED: {
      if (last == views::ShowState::kMaximized) {
        state.last_window_state = views::ShowState::kNormal;
        window_->NotifyUnmaximized();
      } else if (last == views::ShowState::kMinimized) {
        // A window minimized in full screen returns to full screen, so it reports entering again
        // and not a restore.
        if (window_->IsWindowFullscreen()) {
          state.last_window_state = views::ShowState::kFullscreen;
          window_->NotifyFullscreenEntered();
        } else {
          state.last_window_state = views::ShowState::kNormal;
          window_->NotifyRestored();
        }
      }
      // Runs for any restored size, even without a state change.
      ResetCaptionButtonsIfOverlaid();
      return;
    }
    default:
      return;
  }
}

// Asks the observers about one step of a drag. Returns true when the step is refused, after
// putting the present rectangle in place of the proposed one.
bool ToolkitNativeWidget::HandleSizingOrMoving(winsys::UINT message,
                                               winsys::WPARAM wparam,
                                               winsys::LPARAM lparam) {
  auto* proposed = reinterpret_cast<winsys::RECT*>(lparam);
  if (!proposed)
    return false;
  ToolkitHostWindow::SystemState& state = window_->system_state();
  gfx::Rect bounds = ScreenRectToDip(hwnd(), FromRECT(*proposed));
  bool prevent = false;
  if (message == winsys::WM_SIZING) {
    // Set before the decision, so the end of the drag is reported even if all its steps were
    // refused.
    state.resizing = true;
    window_->NotifyResizing(bounds, EdgeFromSizing(wparam), &prevent);
  } else {
    state.moving = true;
    // The observers hear of the move whether or not the window may go.
    window_->NotifyMoving(bounds, &prevent);
    prevent = prevent || !window_->IsWindowMovable();
  }
  if (!prevent)
    return false;
  // The system reads the rectangle back after the message, so this is what holds the window in
  // place.
  winsys::GetWindowRect(hwnd(), proposed);
  // Bounds a script asked for during a drag that did not happen are not applied at its end.
  state.pending_bounds.reset();
  return true;
}

void ToolkitNativeWidget::HandleExitSizeMove() {
  ToolkitHostWindow::SystemState& state = window_->system_state();
  // The marks are copied and cleared before anyone is told, so observers of the end find the
  // window out of the drag already.
  bool resized = state.resizing;
  bool moved = state.moving;
  state.resizing = false;
  state.moving = false;
  if (resized)
    window_->NotifyResizeFinished();
  if (moved)
    window_->NotifyMoveFinished();
  // The bounds are taken out before they are applied, so they are applied once even if that leads
  // back here.
  if (std::optional<gfx::Rect> pending = std::exchange(state.pending_bounds, std::nullopt))
    window_->SetWindowBoundsViews(*pending, false);
}

// Gives self-drawn caption buttons the behaviour of real ones: hover, press, and action on release
// over the pressed button. Returns true only for a press or release that belongs to a button;
// anything else stays with the system, such as dragging the caption.
bool ToolkitNativeWidget::HandleCaptionButtonMouse(winsys::UINT message, winsys::LPARAM lparam) {
  ToolkitFrameView* frame_view = window_->toolkit_frame_view();
  CaptionButtonContainer* buttons = frame_view ? frame_view->caption_button_container() : nullptr;
  if (!buttons)
    return false;
  if (message == winsys::WM_NCMOUSELEAVE) {
    // A point outside the container, so no button stays highlighted once the mouse has left.
    buttons->HoverAt(gfx::Point(-1, -1));
    return false;
  }
  // The screen point in pixels, as the container sees it.
  const gfx::Point screen = ScreenRectToDip(hwnd(), gfx::Rect(winsys::GET_X_LPARAM(lparam),
                                                              winsys::GET_Y_LPARAM(lparam), 0, 0))
                                .origin();
  const gfx::Rect window_bounds = window_->GetWindowBounds();
  // Screen, window and container are all in DIPs here. Screen point (500, 40), window at (100, 30)
  // and container at (380, 0) give (20, 10).
  const gfx::Point point(screen.x() - window_bounds.x() - buttons->x(),
                         screen.y() - window_bounds.y() - buttons->y());
  const std::optional<CaptionButtonKind> kind = buttons->ButtonAt(point);
  switch (message) {
    case winsys::WM_NCMOUSEMOVE:
      buttons->HoverAt(point);
      return false;
    case winsys::WM_NCLBUTTONDOWN:
      if (!kind || !buttons->StateOf(*kind).enabled)
        return false;
      buttons->StateOf(*kind).pressed = true;
      return true;
    // The button-up message, as the others have been dealt with above.
    default: {
      // Read before the loop clears the marks. A press on one button released over another, or
      // beside them, thus triggers nothing.
      const bool released_on_pressed = kind && buttons->StateOf(*kind).pressed;
      for (CaptionButtonKind each : {CaptionButtonKind::kMinimize, CaptionButtonKind::kMaximize,
                                     CaptionButtonKind::kClose}) {
        buttons->StateOf(each).pressed = false;
      }
      if (!released_on_pressed)
        return false;
      switch (*kind) {
        case CaptionButtonKind::kMinimize:
          window_->MinimizeWindow();
          break;
        case CaptionButtonKind::kMaximize:
          window_->MaximizeWindow();
          break;
        case CaptionButtonKind::kRestore:
          window_->UnmaximizeWindow();
          break;
        // The weak pointer drops the task if the window is gone before it runs.
        case CaptionButtonKind::kClose:
          // Closing destroys this widget: not inside its own message.
          base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
              FROM_HERE, base::BindOnce(&HostWindow::CloseWindow, window_->GetWeakPtr()));
          break;
      }
      return true;
    }
  }
}

// Applies only to a hidden caption with overlaid buttons; in other windows there is nothing of
// this kind to reset.
void ToolkitNativeWidget::ResetCaptionButtonsIfOverlaid() {
  if (window_->caption_style() != CaptionStyle::kHidden || !window_->caption_button_overlay())
    return;
  ToolkitFrameView* frame_view = window_->toolkit_frame_view();
  ResetCaptionButtonStates(frame_view);
  // A maximized window's middle button restores it, a restored one's maximizes it.
  if (frame_view)
    UpdateCaptionButtons(frame_view->caption_button_container(), window_);
}

// Puts back the normal rectangle that HandleSize recorded, when the system asks for the size
// limits.
void ToolkitNativeWidget::RestoreNormalPlacement() {
  ToolkitHostWindow::SystemState& state = window_->system_state();
  const gfx::Rect normal = state.last_normal_bounds;
  // Empty means that nothing was recorded or that it has been used already.
  if (normal.width() == 0 || normal.height() == 0)
    return;
  // A hidden window is left alone and keeps the rectangle for a later request. A minimized one is
  // let through by its own check.
  if (!window_->IsHostWindowVisible() && !window_->IsWindowMinimized())
    return;
  winsys::WINDOWPLACEMENT placement;
  if (!winsys::GetWindowPlacement(hwnd(), &placement))
    return;
  placement.rcNormalPosition = {normal.x(), normal.y(), normal.right(), normal.bottom()};
  // Marks the messages sent during the next call as caused here; PreHandleMessage answers them by
  // default. It must be cleared right after, or later messages would be treated the same way.
  state.placement_in_progress = true;
  winsys::SetWindowPlacement(hwnd(), &placement);
  state.placement_in_progress = false;
  // Used once: further requests do nothing until the window is minimized or maximized again.
  state.last_normal_bounds = gfx::Rect();
}

void ToolkitNativeWidget::DisableMaximizeInSystemMenu() {
  // False asks for this window's own copy of the menu, so other windows keep their items.
  winsys::HMENU menu = winsys::GetSystemMenu(hwnd(), false);
  // Restore is greyed out along with maximize, and this is repeated each time a menu is about to
  // open.
  for (winsys::UINT item : {winsys::SC_MAXIMIZE, winsys::SC_RESTORE}) {
    winsys::EnableMenuItem(menu, item,
                           winsys::MF_BYCOMMAND | winsys::MF_DISABLED | winsys::MF_GRAYED);
  }
}

}  // namespace brindlex
