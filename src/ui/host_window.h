// HostWindow: the platform-neutral native window behind every script window. It owns the
// toolkit widget of one top-level window and keeps the state every platform shares (frame and
// transparency choices, caption style, size limits, parent and modal links, the closed flag, the
// page views and hit-test providers placed in it, the background-throttling sources, the
// caption-button area). The platform window carries out the operations; on this system that is
// ToolkitHostWindow, made by CreateHostWindow().
//
//   std::unique_ptr<HostWindow> window = CreateHostWindow(options, parent);
//   window->AddObserver(this);
//   HostWindowInitFromOptions(window.get(), options);
//
// Closing takes two rounds of observers (NotifyCloseRequest): any observer may veto in the first
// round (the open-window registry hears that the close was cancelled) or in the second (nothing
// is reported); without a veto the window closes at once. NotifyClosed tells the observers once.
//
// Ownership: the window object owns the host window; the host window owns its widget and is the
// widget's delegate without being owned by it. Page views, providers, sources and the content
// view are not owned.
// Threading: UI thread; notifications nest on it.
#ifndef SRC_UI_HOST_WINDOW_H_
#define SRC_UI_HOST_WINDOW_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"
#include "engine/ui/image.h"
#include "engine/ui/size_limits.h"
#include "engine/ui/toolkit_window.h"
#include "engine/ui/widget_delegate.h"
#include "src/browser/open_window_list.h"
#include "src/ui/host_window_observer.h"
#include "src/ui/window_options.h"

namespace content {
class PageContents;
struct NativeWebKeyboardEvent;
}  // namespace content

namespace ui {
class MenuModel;
}

namespace views {
class View;
class Widget;
}  // namespace views

namespace brindlex {

class ContentsFlagSource;
class FramelessFrameView;
class HitTestProvider;
class ToolkitPageView;

// 0 standard caption; 1 caption-less (the window is then frameless).
enum class CaptionStyle : int32_t { kStandard = 0, kHidden = 1 };

// The taskbar progress modes.
enum class ProgressMode { kNone, kNormal, kIndeterminate, kError, kPaused };

// A screen-capture source: kind 2 names a system window. Its text is "window:<id>:<window id>"
// for a window and "screen:<id>:<window id>" for a screen.
struct CaptureSourceId {
  static constexpr int32_t kKindScreen = 1;
  static constexpr int32_t kKindWindow = 2;
  int32_t kind = 0;
  intptr_t id = 0;
  int32_t window_id = 0;
  bool operator==(const CaptureSourceId&) const = default;

  std::string ToText() const;
  // Nothing for a text of another form.
  static std::optional<CaptureSourceId> FromText(std::string_view text);
};

// How many host windows the process made.
int32_t HostWindowCount();

// Where a switch of the window's full screen stands. The numbers are what the contents object
// compares against; kNone holds between switches.
enum class FullscreenTransitionState : int32_t { kEntering = 0, kExiting = 1, kNone = 2 };

// Who asked for the switch under way, or for the next one: the page (kHtml, marked before the
// page's entry) or anybody else.
enum class FullscreenTransitionType : int32_t { kHtml = 0, kNative = 1, kNone = 2 };

class HostWindow : public base::SupportsUserData, public views::WidgetDelegate, public OpenWindow {
 public:
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  ~HostWindow() override;

  // State every platform shares.
  bool IsTranslucent() const;
  bool IsClosed() const { return closed_; }
  std::optional<gfx::Rect> GetCaptionAreaRect() const { return caption_area_; }
  // The frame view reports the area after each layout, then calls NotifyCaptionAreaChanged.
  void SetCaptionAreaRect(const gfx::Rect& area) { caption_area_ = area; }
  void AddHitTestProvider(HitTestProvider* provider);
  void RemoveHitTestProvider(HitTestProvider* provider);
  // A ui::HitTestCode for a point in window coordinates.
  int NonClientHitTest(const gfx::Point& point);
  void AddContentsFlagSource(ContentsFlagSource* source);
  void RemoveContentsFlagSource(ContentsFlagSource* source);
  void RecomputeContentsFlag();
  // The page marks the next switch as its own before it enters full screen, so that requests that
  // arrive while the window switches see the page's entry as pending. The mark lasts until a
  // switch ends, or until it is cleared (kNone) by whoever set it when no switch followed.
  FullscreenTransitionState fullscreen_transition_state() const { return transition_state_; }
  FullscreenTransitionType fullscreen_transition_type() const { return transition_type_; }
  void SetFullscreenTransitionType(FullscreenTransitionType type) { transition_type_ = type; }
  // Lets code that holds only `page_contents` find this window (owner_window_record.h). A page
  // that already has a record keeps it.
  static void AttachWindowUserData(content::PageContents* page_contents,
                                   base::WeakPtr<HostWindow> window);

  void AddObserver(HostWindowObserver* observer);
  void RemoveObserver(HostWindowObserver* observer);
  bool HasObserver(const HostWindowObserver* observer) const;

  // The notifications (each walks the observers; see host_window_observer.h).
  void NotifyCloseRequest();
  void NotifyClosed();
  void NotifySystemShutdown();
  void NotifyFocusLost();
  void NotifyFocusGained();
  void NotifyShown();
  void NotifyHidden();
  void NotifyMaximized();
  void NotifyUnmaximized();
  void NotifyMinimized();
  void NotifyRestored();
  void NotifyResizing(const gfx::Rect& bounds, ResizeEdge edge, bool* prevent);
  void NotifyResized();
  void NotifyResizeFinished();
  void NotifyMoving(const gfx::Rect& bounds, bool* prevent);
  void NotifyMoved();
  void NotifyMoveFinished();
  void NotifyFullscreenEntered();
  void NotifyFullscreenLeft();
  void NotifyPageFullscreenEntered();
  void NotifyPageFullscreenLeft();
  void NotifyAlwaysOnTopChanged();
  void NotifySystemMenuRequested(int32_t x, int32_t y, bool* prevent);
  void NotifyRawWindowMessage(uint32_t message, uintptr_t first, intptr_t second);
  void NotifyAppCommand(const std::string& command_name);
  void NotifyCaptionAreaChanged();

  // The operations. "Base" marks those HostWindow carries out itself; the platform window does
  // the others and raises the notifications they name.
  virtual void PlaceContentView(views::View* view) = 0;
  void CloseWindow() override = 0;
  virtual void CloseWindowNow() = 0;
  void FocusWindow(bool focus) override = 0;
  virtual bool IsWindowFocused() const = 0;
  virtual void ShowWindow() = 0;          // NotifyShown
  virtual void ShowWindowInactive() = 0;  // NotifyShown
  virtual void HideWindow() = 0;          // NotifyHidden
  virtual bool IsHostWindowVisible() const = 0;
  virtual bool IsWindowEnabled() const = 0;
  virtual void SetWindowEnabled(bool enabled) = 0;
  virtual void MaximizeWindow() = 0;
  virtual void UnmaximizeWindow() = 0;
  virtual bool IsWindowMaximized() const = 0;
  virtual void MinimizeWindow() = 0;
  virtual void RestoreWindow() = 0;
  virtual bool IsWindowMinimized() const = 0;
  virtual void SetWindowFullscreen(bool fullscreen) = 0;
  virtual bool IsWindowFullscreen() const = 0;
  // A key that `source`, a page shown in the window, left unhandled: the window's own shortcuts
  // (its menu's accelerators, the Alt key's menu bar) may use it. An event the page marked to be
  // skipped when unhandled is not offered to them.
  virtual void HandleKeyboardEvent(content::PageContents* source,
                                   const content::NativeWebKeyboardEvent& event) = 0;
  virtual void SetWindowBounds(const gfx::Rect& bounds, bool animate) = 0;
  // Screen DIPs.
  virtual gfx::Rect GetWindowBounds() const = 0;
  virtual void SetWindowSize(const gfx::Size& size, bool animate);           // base
  virtual gfx::Size GetWindowSize() const;                                   // base
  virtual void SetWindowPosition(const gfx::Point& position, bool animate);  // base
  virtual gfx::Point GetWindowPosition() const;                              // base
  virtual void SetContentAreaSize(const gfx::Size& size, bool animate);      // base
  virtual gfx::Size GetContentAreaSize() const;                              // base
  virtual void SetContentAreaBounds(const gfx::Rect& bounds, bool animate);  // base
  virtual gfx::Rect GetContentAreaBounds() const;                            // base
  virtual bool IsInNormalState() const;                                      // base
  virtual gfx::Rect GetNormalStateBounds() const = 0;
  virtual void SetWindowSizeLimits(const gfx::SizeLimits& limits);   // base
  virtual gfx::SizeLimits GetWindowSizeLimits() const;               // base
  virtual void SetContentAreaLimits(const gfx::SizeLimits& limits);  // base
  virtual gfx::SizeLimits GetContentAreaLimits() const;              // base
  virtual void SetMinWindowSize(const gfx::Size& size);              // base
  virtual gfx::Size GetMinWindowSize() const;                        // base
  virtual void SetMaxWindowSize(const gfx::Size& size);              // base
  virtual gfx::Size GetMaxWindowSize() const;                        // base
  virtual gfx::Size GetMinContentAreaSize() const;                   // base
  virtual gfx::Size GetMaxContentAreaSize() const;                   // base
  virtual void SetOffsetPair(double first, double second);           // base
  virtual double GetOffsetFirst() const;                             // base
  virtual double GetOffsetSecond() const;                            // base
  virtual void SetWindowResizable(bool resizable) = 0;
  virtual bool PlaceAboveWindow(const std::string& capture_source_id) = 0;
  virtual void RaiseToTop() = 0;
  virtual bool IsWindowResizable() const = 0;
  virtual void SetWindowMovable(bool movable) = 0;
  virtual bool IsWindowMovable() const = 0;
  virtual void SetWindowMinimizable(bool minimizable) = 0;
  virtual bool IsWindowMinimizable() const = 0;
  virtual void SetWindowMaximizable(bool maximizable) = 0;
  virtual bool IsWindowMaximizable() const = 0;
  virtual void SetWindowFullscreenable(bool fullscreenable) = 0;
  virtual bool IsWindowFullscreenable() const = 0;
  virtual void SetWindowClosable(bool closable) = 0;
  virtual bool IsWindowClosable() const = 0;
  // `level` 0 is normal stacking, 1 above normal windows; the relative level is unused here.
  virtual void SetAlwaysOnTopLevel(int32_t level,
                                   const std::string& level_name,
                                   int32_t relative_level) = 0;
  virtual int32_t GetAlwaysOnTopLevel() const = 0;
  virtual void CenterWindow() = 0;
  virtual void InvalidateWindow() = 0;
  virtual void SetWindowTitle(const std::string& title) = 0;
  virtual std::string GetWindowTitle() const = 0;
  virtual void SetAttentionFlash(bool flash) = 0;
  virtual void SetTaskbarSkipped(bool skipped) = 0;
  virtual void SetWindowFullscreenVariant(bool fullscreen) = 0;
  virtual bool IsWindowFullscreenVariant() const = 0;
  virtual void SetSpecialMode(bool on) = 0;
  virtual bool IsSpecialMode() const = 0;
  virtual bool InTabletMode() const = 0;
  virtual void SetWindowBackgroundColor(uint32_t argb) = 0;
  virtual uint32_t GetWindowBackgroundColor() const = 0;
  virtual void SetWindowShadow(bool shadow) = 0;
  virtual bool HasWindowShadow() const = 0;
  virtual void SetWindowOpacity(double opacity) = 0;
  virtual double GetWindowOpacity() const = 0;
  virtual void SetMousePassThrough(bool ignore, bool forward) = 0;
  virtual void SetCaptureExclusion(bool excluded) = 0;
  virtual void SetWindowFocusable(bool focusable) = 0;
  virtual bool IsWindowFocusable() const = 0;
  virtual void SetWindowMenu(ui::MenuModel* menu) = 0;
  virtual void ChangeParentWindow(HostWindow* parent);  // base
  virtual void AddPageView(ToolkitPageView* page_view) = 0;
  virtual void RemovePageView(ToolkitPageView* page_view) = 0;
  virtual void RaisePageView(ToolkitPageView* page_view) = 0;
  virtual CaptureSourceId GetCaptureSourceId() const = 0;
  virtual views::View* GetToolkitView() const = 0;
  virtual views::ToolkitWindow* GetToolkitWindow() const = 0;
  virtual gfx::AcceleratedWidget GetWindowHandle() const = 0;
  virtual gfx::AcceleratedWidget GetWindowHandleBytes() const = 0;
  virtual void SetTaskbarProgress(double progress, ProgressMode mode) = 0;
  virtual void SetTaskbarOverlay(const gfx::MultiScaleImage& icon,
                                 const std::string& description) = 0;
  // No platform behaviour is fixed for this pair; this platform answers false.
  virtual void SetOptionSwitch(bool on, bool first_option, bool second_option) {}
  virtual bool GetOptionSwitch() const { return false; }
  virtual void ApplyBackgroundMaterial(const std::string& material);  // base
  virtual void SetMenuBarAutoHiding(bool auto_hide) = 0;
  virtual bool IsMenuBarAutoHiding() const = 0;
  virtual void ShowMenuBar(bool show) = 0;
  virtual bool IsMenuBarShown() const = 0;
  virtual void KeepAspectRatio(double ratio, const gfx::Size& extra_size);  // base
  virtual gfx::Rect ContentAreaToWindowBounds(const gfx::Rect& bounds) const = 0;
  virtual gfx::Rect WindowToContentAreaBounds(const gfx::Rect& bounds) const = 0;

  // Further operations.
  void SetTextPropertyA(const std::string& text) { text_a_ = text; }
  const std::string& GetTextPropertyA() const { return text_a_; }
  void SetTextPropertyB(const std::string& text) { text_b_ = text; }

  // OpenWindow:
  void DestroyWindow() override { CloseWindowNow(); }
  bool IsWindowClosed() const override { return IsClosed(); }
  bool IsWindowVisible() const override { return IsHostWindowVisible(); }

  // Fields the platform window and its parts read.
  views::Widget* widget() const { return widget_.get(); }
  views::View* content_view() const { return content_view_; }
  bool has_frame() const { return has_frame_; }
  bool transparent() const { return transparent_; }
  bool larger_than_screen() const { return larger_than_screen_; }
  CaptionStyle caption_style() const { return caption_style_; }
  bool caption_button_overlay() const { return overlay_; }
  int32_t caption_button_overlay_height() const { return overlay_height_; }
  // The frame view takes a new height at its next layout.
  void set_caption_button_overlay_height(int32_t height) { overlay_height_ = height; }
  HostWindow* parent() const { return parent_; }
  bool is_modal() const { return modal_; }
  const std::string& background_material() const { return background_material_; }
  double aspect_ratio() const { return aspect_ratio_; }
  gfx::Size aspect_extra_size() const { return aspect_extra_size_; }
  const std::vector<ToolkitPageView*>& page_views() const { return page_views_; }

  base::WeakPtr<HostWindow> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // The frameless frame view of the widget registers itself while it lives.
  void set_frameless_frame_view(FramelessFrameView* view) { frameless_frame_view_ = view; }
  void FrameViewGone(FramelessFrameView* view) {
    if (frameless_frame_view_ == view)
      frameless_frame_view_ = nullptr;
  }
  FramelessFrameView* frameless_frame_view() const { return frameless_frame_view_; }

 protected:
  // Reads the options the platform window needs before it exists and registers with the
  // open-window registry. Only CreateHostWindow constructs one, through the platform window.
  HostWindow(const WindowOptions& options, HostWindow* parent);

  void set_content_view(views::View* view) { content_view_ = view; }
  void set_has_frame(bool has_frame) { has_frame_ = has_frame; }
  std::vector<ToolkitPageView*>& mutable_page_views() { return page_views_; }
  const std::optional<gfx::SizeLimits>& window_size_limits() const { return window_size_limits_; }
  const std::optional<gfx::SizeLimits>& content_area_limits() const { return content_area_limits_; }
  base::ObserverList<HostWindowObserver>& observers() { return observers_; }
  // The platform window brackets each switch of its full screen with these: the switch starts
  // before the observers hear of it and ends once the widget has switched. A switch nobody marked
  // is a native one; the end clears the mark.
  void BeginFullscreenTransition(bool entering);
  void EndFullscreenTransition();

 private:
  bool overlay_ = false;
  int32_t overlay_height_ = 0;
  CaptionStyle caption_style_ = CaptionStyle::kStandard;
  std::optional<gfx::SizeLimits> window_size_limits_;
  std::optional<gfx::SizeLimits> content_area_limits_;
  std::unique_ptr<views::Widget> widget_;
  views::View* content_view_ = nullptr;
  bool has_frame_ = true;
  bool transparent_ = false;
  bool larger_than_screen_ = false;
  bool closed_ = false;
  double offset_first_ = 0;
  double offset_second_ = 0;
  double aspect_ratio_ = 0;
  gfx::Size aspect_extra_size_;
  HostWindow* parent_ = nullptr;
  bool modal_ = false;
  std::vector<ToolkitPageView*> page_views_;
  std::vector<HitTestProvider*> hit_test_providers_;
  base::ObserverList<HostWindowObserver> observers_{base::ObserverListPolicy::kAll};
  std::set<ContentsFlagSource*> contents_flag_sources_;
  std::string text_a_;
  std::string text_b_;
  std::string background_material_;
  gfx::Rect caption_area_;
  FramelessFrameView* frameless_frame_view_ = nullptr;
  FullscreenTransitionState transition_state_ = FullscreenTransitionState::kNone;
  FullscreenTransitionType transition_type_ = FullscreenTransitionType::kNone;
  base::WeakPtrFactory<HostWindow> weak_factory_{this};
};

// Applies the options that HostWindow's constructor left to the operations, once per window.
void HostWindowInitFromOptions(HostWindow* window, const WindowOptions& options);

// Rectangles of a window between the screen's pixels and DIPs at the scale of the display that
// holds the window: x, y, right and bottom scale with rounding to the nearest integer (saturating;
// NaN gives 0), the origin comes from the screen's own point conversion.
gfx::Rect ScreenRectToDip(gfx::AcceleratedWidget hwnd, const gfx::Rect& pixels);
gfx::Rect DipRectToScreen(gfx::AcceleratedWidget hwnd, const gfx::Rect& dips);

// Makes the platform's host window; the caller owns it.
std::unique_ptr<HostWindow> CreateHostWindow(const WindowOptions& options, HostWindow* parent);

}  // namespace brindlex

#endif  // SRC_UI_HOST_WINDOW_H_
