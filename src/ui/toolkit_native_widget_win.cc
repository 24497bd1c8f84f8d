#include "src/ui/toolkit_native_widget_win.h"

#include <array>
#include <set>

#include "src/ui/toolkit_host_window_win.h"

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
    default:
      return ResizeEdge::kBottom;
  }
}

gfx::Rect FromRECT(const winsys::RECT& rect) {
  return gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The windows whose mouse messages are forwarded.
std::set<ToolkitHostWindow*>& ForwardingWindows() {
  static auto* windows = new std::set<ToolkitHostWindow*>;
  return *windows;
}

}  // namespace

std::string AppCommandToName(int command) {
  if (command < 1 || command > static_cast<int>(kAppCommandNames.size()))
    return kUnknownAppCommand;
  return kAppCommandNames[static_cast<size_t>(command - 1)];
}

void SetMouseForwarding(ToolkitHostWindow* window, bool forward) {
  window->system_state().forwarding_mouse = forward;
  if (forward)
    ForwardingWindows().insert(window);
  else
    ForwardingWindows().erase(window);
}

ToolkitNativeWidget::ToolkitNativeWidget(ToolkitHostWindow* window, views::Widget* widget)
    : views::NativeWidget(Kind::kDesktop, widget), window_(window) {}

ToolkitNativeWidget::~ToolkitNativeWidget() = default;

bool ToolkitNativeWidget::PreHandleMessage(winsys::UINT message,
                                           winsys::WPARAM wparam,
                                           winsys::LPARAM lparam,
                                           winsys::LRESULT* result) {
  window_->NotifyRawWindowMessage(message, wparam, lparam);
  ToolkitHostWindow::SystemState& state = window_->system_state();
  if (state.placement_in_progress) {
    // The system's own answers while the placement is restored here.
    if (message == winsys::WM_NCCALCSIZE)
      return false;
    *result = winsys::DefWindowProc(hwnd(), message, wparam, lparam);
    return true;
  }
  if (state.taskbar_created_message != 0 && message == state.taskbar_created_message) {
    window_->taskbar().ReapplyThumbnailButtons(hwnd());
    return true;
  }
  switch (message) {
    case winsys::WM_SIZE:
      HandleSize(wparam);
      return false;
    case winsys::WM_GETMINMAXINFO:
      RestoreNormalPlacement();
      return false;
    case winsys::WM_SIZING:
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
      window_->NotifySystemMenuRequested(winsys::GET_X_LPARAM(lparam), winsys::GET_Y_LPARAM(lparam),
                                         &prevent);
      *result = 0;
      return prevent;
    }
    case winsys::WM_COMMAND:
      if (winsys::HIWORD(wparam) != winsys::THBN_CLICKED)
        return false;
      *result = 0;
      return window_->taskbar().HandleThumbnailButtonClick(winsys::LOWORD(wparam));
    case winsys::WM_SYSCOMMAND:
      // The caption's double click and the system menu would maximize it past its emulation.
      return window_->transparent() && (wparam & 0xFFF0) == winsys::SC_MAXIMIZE;
    case winsys::WM_INITMENU:
      if (!window_->transparent())
        return false;
      DisableMaximizeInSystemMenu();
      return true;
    case winsys::WM_PARENTNOTIFY:
      if (winsys::LOWORD(wparam) == winsys::WM_CREATE && !state.child_input_window)
        state.child_input_window = reinterpret_cast<winsys::HWND>(lparam);
      return false;
    case winsys::WM_APPCOMMAND:
      window_->NotifyAppCommand(AppCommandToName(winsys::GET_APPCOMMAND_LPARAM(lparam)));
      return false;
    case winsys::WM_ENDSESSION:
      if (wparam)
        window_->NotifySystemShutdown();
      return false;
    default:
      return false;
  }
}

void ToolkitNativeWidget::HandleSize(winsys::WPARAM kind) {
  ToolkitHostWindow::SystemState& state = window_->system_state();
  views::ShowState last = state.last_window_state;
  if (kind == winsys::SIZE_MINIMIZED || kind == winsys::SIZE_MAXIMIZED) {
    // The normal position to put back when the system asks for the size limits next.
    winsys::WINDOWPLACEMENT placement;
    if (winsys::GetWindowPlacement(hwnd(), &placement))
      state.last_normal_bounds = FromRECT(placement.rcNormalPosition);
  }
  switch (kind) {
    case winsys::SIZE_MAXIMIZED:
      if (last == views::ShowState::kMinimized)
        window_->NotifyRestored();
      if (last != views::ShowState::kMaximized) {
        state.last_window_state = views::ShowState::kMaximized;
        window_->NotifyMaximized();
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
        if (window_->IsWindowFullscreen()) {
          state.last_window_state = views::ShowState::kFullscreen;
          window_->NotifyFullscreenEntered();
        } else {
          state.last_window_state = views::ShowState::kNormal;
          window_->NotifyRestored();
        }
      }
      return;
    }
    default:
      return;
  }
}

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
  winsys::GetWindowRect(hwnd(), proposed);
  // Bounds a script asked for during a drag that did not happen are not applied at its end.
  state.pending_bounds.reset();
  return true;
}

void ToolkitNativeWidget::HandleExitSizeMove() {
  ToolkitHostWindow::SystemState& state = window_->system_state();
  bool resized = state.resizing;
  bool moved = state.moving;
  state.resizing = false;
  state.moving = false;
  if (resized)
    window_->NotifyResizeFinished();
  if (moved)
    window_->NotifyMoveFinished();
  if (std::optional<gfx::Rect> pending = std::exchange(state.pending_bounds, std::nullopt))
    window_->SetWindowBoundsViews(*pending, false);
}

void ToolkitNativeWidget::RestoreNormalPlacement() {
  ToolkitHostWindow::SystemState& state = window_->system_state();
  const gfx::Rect normal = state.last_normal_bounds;
  if (normal.width() == 0 || normal.height() == 0)
    return;
  if (!window_->IsHostWindowVisible() && !window_->IsWindowMinimized())
    return;
  winsys::WINDOWPLACEMENT placement;
  if (!winsys::GetWindowPlacement(hwnd(), &placement))
    return;
  placement.rcNormalPosition = {normal.x(), normal.y(), normal.right(), normal.bottom()};
  state.placement_in_progress = true;
  winsys::SetWindowPlacement(hwnd(), &placement);
  state.placement_in_progress = false;
  state.last_normal_bounds = gfx::Rect();
}

void ToolkitNativeWidget::DisableMaximizeInSystemMenu() {
  winsys::HMENU menu = winsys::GetSystemMenu(hwnd(), false);
  for (winsys::UINT item : {winsys::SC_MAXIMIZE, winsys::SC_RESTORE}) {
    winsys::EnableMenuItem(menu, item,
                           winsys::MF_BYCOMMAND | winsys::MF_DISABLED | winsys::MF_GRAYED);
  }
}

}  // namespace brindlex
