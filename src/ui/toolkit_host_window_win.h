// ToolkitHostWindow: the host window of this platform, carried out with the views toolkit and
// the window manager. It owns one toolkit widget (made by HostWindow, initialised here) with a
// ToolkitNativeWidget and a ToolkitFrameView, a WindowRootView that fills the client area (menu
// bar over the content view), the window's taskbar state and two icons, and the state the
// system message handling keeps on the window.
//
// The widget closes only through HostWindow's two rounds of observers: the client view refuses
// every close request that reaches the widget and hands it to NotifyCloseRequest.
//
// Ownership: CreateHostWindow's caller owns it. Threading: UI thread.
#ifndef SRC_UI_TOOLKIT_HOST_WINDOW_WIN_H_
#define SRC_UI_TOOLKIT_HOST_WINDOW_WIN_H_

#include <memory>
#include <optional>
#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/ui/events.h"
#include "engine/ui/size_limits.h"
#include "engine/ui/widget.h"
#include "engine/ui/widget_observer.h"
#include "src/ui/host_window.h"
#include "src/ui/taskbar_buttons_controller_win.h"
#include "src/ui/window_root_view.h"
#include "winsys/window/window.h"

namespace content {
class PageContents;
}

namespace brindlex {

class ToolkitFrameView;

// The taskbar's window class, by which PlaceBehindTaskbar finds it.
inline constexpr char16_t kTaskbarWindowClass[] = u"Shell_TrayWnd";
// The message the shell broadcasts when the taskbar is made again.
inline constexpr char16_t kTaskbarCreatedMessageName[] = u"TaskbarCreated";
// The largest size a window that may grow beyond the screen gets: a tenth of the int32 range.
inline constexpr int32_t kLargerThanScreenMaximum = 214748364;

class ToolkitHostWindow : public HostWindow, public views::WidgetObserver, public ui::EventHandler {
 public:
  ToolkitHostWindow(const WindowOptions& options, HostWindow* parent);
  ToolkitHostWindow(const ToolkitHostWindow&) = delete;
  ToolkitHostWindow& operator=(const ToolkitHostWindow&) = delete;
  ~ToolkitHostWindow() override;

  // A key the page did not use: offered to the menu's accelerators, then to the Alt handling.
  void RouteUnhandledKey(content::PageContents* source, const ui::KeyEvent& event);

  // HostWindow:
  void PlaceContentView(views::View* view) override;
  void CloseWindow() override;
  void CloseWindowNow() override;
  void FocusWindow(bool focus) override;
  bool IsWindowFocused() const override;
  void ShowWindow() override;
  void ShowWindowInactive() override;
  void HideWindow() override;
  bool IsHostWindowVisible() const override;
  bool IsWindowEnabled() const override;
  void SetWindowEnabled(bool enabled) override;
  void MaximizeWindow() override;
  void UnmaximizeWindow() override;
  bool IsWindowMaximized() const override;
  void MinimizeWindow() override;
  void RestoreWindow() override;
  bool IsWindowMinimized() const override;
  void SetWindowFullscreen(bool fullscreen) override;
  bool IsWindowFullscreen() const override;
  void HandleKeyboardEvent(content::PageContents* source,
                           const content::NativeWebKeyboardEvent& event) override;
  void SetWindowBounds(const gfx::Rect& bounds, bool animate) override;
  gfx::Rect GetWindowBounds() const override;
  gfx::Size GetContentAreaSize() const override;
  gfx::Rect GetContentAreaBounds() const override;
  gfx::Rect GetNormalStateBounds() const override;
  void SetContentAreaLimits(const gfx::SizeLimits& limits) override;
  gfx::SizeLimits GetContentAreaLimits() const override;
  void SetWindowResizable(bool resizable) override;
  bool PlaceAboveWindow(const std::string& capture_source_id) override;
  void RaiseToTop() override;
  bool IsWindowResizable() const override;
  void SetWindowMovable(bool movable) override;
  bool IsWindowMovable() const override;
  void SetWindowMinimizable(bool minimizable) override;
  bool IsWindowMinimizable() const override;
  void SetWindowMaximizable(bool maximizable) override;
  bool IsWindowMaximizable() const override;
  void SetWindowFullscreenable(bool fullscreenable) override;
  bool IsWindowFullscreenable() const override;
  void SetWindowClosable(bool closable) override;
  bool IsWindowClosable() const override;
  void SetAlwaysOnTopLevel(int32_t level,
                           const std::string& level_name,
                           int32_t relative_level) override;
  int32_t GetAlwaysOnTopLevel() const override;
  void CenterWindow() override;
  void InvalidateWindow() override;
  void SetWindowTitle(const std::string& title) override;
  std::string GetWindowTitle() const override;
  void SetAttentionFlash(bool flash) override;
  void SetTaskbarSkipped(bool skipped) override;
  void SetWindowFullscreenVariant(bool fullscreen) override;
  bool IsWindowFullscreenVariant() const override;
  void SetSpecialMode(bool on) override;
  bool IsSpecialMode() const override;
  bool InTabletMode() const override;
  void SetWindowBackgroundColor(uint32_t argb) override;
  uint32_t GetWindowBackgroundColor() const override;
  void SetWindowShadow(bool shadow) override;
  bool HasWindowShadow() const override;
  void SetWindowOpacity(double opacity) override;
  double GetWindowOpacity() const override;
  void SetMousePassThrough(bool ignore, bool forward) override;
  void SetCaptureExclusion(bool excluded) override;
  void SetWindowFocusable(bool focusable) override;
  bool IsWindowFocusable() const override;
  void SetWindowMenu(ui::MenuModel* menu) override;
  void ChangeParentWindow(HostWindow* parent) override;
  void AddPageView(ToolkitPageView* page_view) override;
  void RemovePageView(ToolkitPageView* page_view) override;
  void RaisePageView(ToolkitPageView* page_view) override;
  CaptureSourceId GetCaptureSourceId() const override;
  views::View* GetToolkitView() const override;
  views::ToolkitWindow* GetToolkitWindow() const override;
  gfx::AcceleratedWidget GetWindowHandle() const override;
  gfx::AcceleratedWidget GetWindowHandleBytes() const override;
  void SetTaskbarProgress(double progress, ProgressMode mode) override;
  void SetTaskbarOverlay(const gfx::MultiScaleImage& icon, const std::string& description) override;
  void ApplyBackgroundMaterial(const std::string& material) override;
  void SetMenuBarAutoHiding(bool auto_hide) override;
  bool IsMenuBarAutoHiding() const override;
  void ShowMenuBar(bool show) override;
  bool IsMenuBarShown() const override;
  void KeepAspectRatio(double ratio, const gfx::Size& extra_size) override;
  gfx::Rect ContentAreaToWindowBounds(const gfx::Rect& bounds) const override;
  gfx::Rect WindowToContentAreaBounds(const gfx::Rect& bounds) const override;

  // The window's icons: copies of the caller's, which keeps its own.
  void SetWindowIcons(winsys::HICON small_icon, winsys::HICON large_icon);
  // The toolkit window's bounds setter (HostWindow's SetWindowBounds comes here).
  void SetWindowBoundsViews(const gfx::Rect& bounds, bool animate);

  // State the system message handling reads and writes (toolkit_native_widget_win.h).
  struct SystemState {
    views::ShowState last_window_state = views::ShowState::kNormal;
    gfx::Rect last_normal_bounds;
    bool forwarding_mouse = false;
    winsys::HWND child_input_window = nullptr;
    bool placement_in_progress = false;
    bool resizing = false;
    bool moving = false;
    std::optional<gfx::Rect> pending_bounds;
    winsys::UINT taskbar_created_message = 0;
  };
  SystemState& system_state() { return system_state_; }
  TaskbarButtonsController& taskbar() { return taskbar_; }
  WindowRootView& root_view() { return root_view_; }
  bool thick_frame() const { return thick_frame_; }
  bool use_content_size() const { return use_content_size_; }
  int32_t modal_children() const { return modal_children_; }
  uint32_t overlay_button_color() const { return overlay_button_color_; }
  uint32_t overlay_symbol_color() const { return overlay_symbol_color_; }
  // The caption-button area shows new colours once it is refreshed (RefreshCaptionButtonArea).
  void set_overlay_button_color(uint32_t argb) { overlay_button_color_ = argb; }
  void set_overlay_symbol_color(uint32_t argb) { overlay_symbol_color_ = argb; }
  bool widget_destroyed() const { return widget_destroyed_; }
  ToolkitFrameView* toolkit_frame_view() const;

  // views::WidgetDelegate:
  std::u16string GetWidgetTitle() const override;
  views::View* GetContentsView() override;
  views::View* GetInitiallyFocusedView() override;
  bool CanMaximize() const override;
  bool CanMinimize() const override;
  bool ShouldDescendIntoChildForEventHandling(views::View* child,
                                              const gfx::Point& location) override;
  std::unique_ptr<views::ClientView> CreateClientView(views::Widget* widget) override;
  std::unique_ptr<views::NonClientFrameView> CreateNonClientFrameView(
      views::Widget* widget) override;
  void OnWidgetMove() override;

  // views::WidgetObserver:
  void OnWidgetActivationChanged(views::Widget* widget, bool active) override;
  void OnWidgetBoundsChanged(views::Widget* widget, const gfx::Rect& bounds) override;
  void OnWidgetDestroying(views::Widget* widget) override;
  void OnWidgetDestroyed(views::Widget* widget) override;

  // ui::EventHandler:
  void OnMouseEvent(ui::MouseEvent* event) override;

 private:
  void OnDeleteDelegate();
  // The handle's enabled state follows the enabled wish and the shown modal children.
  void ApplyRealEnabledState();
  void RefreshThickFrame();
  // The switch itself, inside the transition that SetWindowFullscreen brackets it with.
  void SwitchFullscreen(bool fullscreen);
  void PlaceBehindTaskbar();
  void ApplyFrameChange();
  winsys::DWORD GetStyle() const;
  void SetStyle(winsys::DWORD style);
  winsys::DWORD GetExtendedStyle() const;
  void SetExtendedStyle(winsys::DWORD style);
  gfx::Size WindowSizeToContentSize(const gfx::Size& size) const;
  void UpdateCaptionButtonsIfOverlaid();
  ToolkitHostWindow* toolkit_parent() const;

  WindowRootView root_view_;
  views::View* focused_view_ = nullptr;
  gfx::SizeLimits saved_content_limits_;
  SystemState system_state_;
  TaskbarButtonsController taskbar_;
  bool thick_frame_ = true;
  gfx::Rect restore_bounds_;
  winsys::HICON window_icon_ = nullptr;
  winsys::HICON app_icon_ = nullptr;
  bool layered_ = false;
  bool behind_taskbar_ = false;
  uint32_t overlay_button_color_ = 0;
  uint32_t overlay_symbol_color_ = 0;
  bool enabled_ = true;
  int32_t modal_children_ = 0;
  bool use_content_size_ = false;
  bool movable_ = true;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool fullscreenable_ = true;
  std::string title_;
  gfx::Size widget_size_;
  double opacity_ = 1.0;
  bool widget_destroyed_ = false;
  std::unique_ptr<views::View> empty_content_view_;
  base::WeakPtrFactory<ToolkitHostWindow> toolkit_weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_UI_TOOLKIT_HOST_WINDOW_WIN_H_
