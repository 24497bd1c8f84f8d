// Widget: one window of the toolkit (a top-level window, a popup, a menu, a tooltip, a child
// control), with its view tree (a root view holding the non-client view, which holds the frame
// and client views), its focus manager, its delegate and observers. The platform work is done by
// its NativeWidget (native_widget.h): on this system a desktop native widget keeps a system
// window of winsys/window, a child native widget lives in its parent's.
//
// Closing: Close() asks the client view first (CanClose); when it agrees, the native window is
// destroyed at once (the model does not defer it), the observers hear OnWidgetDestroying and
// OnWidgetDestroyed, and the delegate is let go (WidgetDelegate::DeleteDelegate). CloseNow() skips
// the question. A widget that is closed stays an object until its owner deletes it; its
// operations then do nothing and its queries answer the defaults.
//
// Ownership: with kWidgetOwnsNativeWidget (the default) the widget's owner owns the widget and
// the widget owns its native widget; with kNativeWidgetOwnsWidget the native widget deletes the
// widget after it closed.
// Threading: UI thread.
#ifndef ENGINE_UI_WIDGET_H_
#define ENGINE_UI_WIDGET_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/geometry.h"

namespace ui {
class Compositor;
}

namespace views {

class FocusManager;
class NativeWidget;
class NonClientView;
class ClientView;
class ToolkitWindow;
class View;
class WidgetDelegate;
class WidgetObserver;

// The toolkit's show states (its numbering).
enum class ShowState {
  kDefault = 0,
  kNormal = 1,
  kMinimized = 2,
  kMaximized = 3,
  kInactive = 4,
  kFullscreen = 5,
};

class Widget {
 public:
  struct InitParams {
    enum class Type { kWindow, kPanel, kPopup, kControl, kBubble, kMenu, kTooltip, kDrag };
    enum class Ownership { kWidgetOwnsNativeWidget, kNativeWidgetOwnsWidget };
    enum class Opacity { kInferred, kOpaque, kTranslucent };
    enum class Shadow { kDefault, kNone, kDrop };
    enum class Activatable { kDefault, kYes, kNo };

    InitParams() = default;
    explicit InitParams(Type type) : type(type) {}

    Type type = Type::kWindow;
    WidgetDelegate* delegate = nullptr;
    Ownership ownership = Ownership::kWidgetOwnsNativeWidget;
    // Screen DIPs.
    gfx::Rect bounds;
    bool remove_standard_frame = false;
    Opacity opacity = Opacity::kInferred;
    Shadow shadow_type = Shadow::kDefault;
    Activatable activatable = Activatable::kDefault;
    ShowState show_state = ShowState::kDefault;
    // The toolkit window of the parent widget, or null.
    ToolkitWindow* parent = nullptr;
    // Null: Init picks one (after the views delegate had its say). The widget owns it.
    NativeWidget* native_widget = nullptr;
    std::string name;
  };

  enum class FrameType { kDefault, kForceCustom, kForceNative };

  Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;
  // Closes the native window first when it is still open.
  virtual ~Widget();

  void Init(InitParams params);
  bool is_initialized() const { return native_widget_ != nullptr; }
  // The widget of a toolkit window, or null.
  static Widget* GetWidgetForNativeView(ToolkitWindow* window);

  // The delegate until the widget lets go of it.
  WidgetDelegate* widget_delegate() const { return delegate_.get(); }
  NativeWidget* native_widget() const { return native_widget_.get(); }
  ToolkitWindow* GetNativeWindow() const;
  ToolkitWindow* GetNativeView() const { return GetNativeWindow(); }
  // The widget at the top of this one's parent chain (itself when it has no parent).
  Widget* GetTopLevelWidget();
  bool is_top_level() const;
  InitParams::Type type() const { return type_; }

  View* GetRootView() const { return root_view_.get(); }
  NonClientView* non_client_view() const { return non_client_view_; }
  ClientView* client_view() const;
  View* GetContentsView() const;
  FocusManager* GetFocusManager() const { return focus_manager_.get(); }
  ui::Compositor* GetCompositor() const;

  // Visibility and activation.
  void Show();
  void ShowInactive();
  // Shows in `state`; `restore_bounds` (screen DIPs) when not empty are the bounds the window
  // returns to.
  void ShowWithState(ShowState state, const gfx::Rect& restore_bounds);
  void Hide();
  bool IsVisible() const;
  void Activate();
  void Deactivate();
  bool IsActive() const;
  bool CanActivate() const;

  // States.
  void Maximize();
  void Minimize();
  void Restore();
  bool IsMaximized() const;
  bool IsMinimized() const;
  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const;

  // Geometry, screen DIPs.
  void SetBounds(const gfx::Rect& bounds);
  void SetSize(const gfx::Size& size);
  gfx::Rect GetWindowBoundsInScreen() const;
  gfx::Rect GetClientAreaBoundsInScreen() const;
  // The bounds the window has, or returns to, in the normal state.
  gfx::Rect GetRestoredBounds() const;
  // Centres a window of `size` on the display the widget is on.
  void CenterWindow(const gfx::Size& size);
  // The root view's width / 100 = the ratio (an empty size clears it).
  void SetAspectRatio(const gfx::Size& aspect_ratio);
  // The window's shape: the union of the rectangles (window coordinates); empty for the whole
  // window.
  void SetShape(std::vector<gfx::Rect> shape) { shape_ = std::move(shape); }
  const std::vector<gfx::Rect>& shape() const { return shape_; }
  gfx::Size aspect_ratio() const { return aspect_ratio_; }
  void SchedulePaintInRect(const gfx::Rect& rect);

  // Stacking: 0 normal, anything else above normal windows.
  void SetZOrderLevel(int level);
  int GetZOrderLevel() const;

  void FlashFrame(bool flash);
  // The delegate's title goes to the native window.
  void UpdateWindowTitle();
  // The delegate's abilities or the frame's minimum and maximum sizes may have changed.
  void OnSizeConstraintsChanged();
  int size_constraint_changes() const { return size_constraint_changes_; }

  FrameType frame_type() const { return frame_type_; }
  void set_frame_type(FrameType type) { frame_type_ = type; }
  // The frame type changed: the frame view is made again.
  void FrameTypeChanged();
  bool ShouldUseNativeFrame() const;

  // Closing (see above).
  void Close();
  void CloseNow();
  bool IsClosed() const { return closed_; }

  int NonClientHitTest(const gfx::Point& point_in_window);

  void AddObserver(WidgetObserver* observer);
  void RemoveObserver(WidgetObserver* observer);
  bool HasObserver(const WidgetObserver* observer) const;

  // Called by the native widget.
  void OnNativeWidgetActivationChanged(bool active);
  void OnNativeWidgetBoundsChanged();
  void OnNativeWidgetVisibilityChanged(bool visible);
  void OnNativeWidgetMove();
  // The system asked the window to close (its close button, a close message).
  void OnNativeWidgetCloseRequested();
  void OnNativeWidgetDestroying();
  void OnNativeWidgetDestroyed();

  base::WeakPtr<Widget> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  void BuildViewTree();
  void LayoutRootView();

  base::WeakPtr<WidgetDelegate> delegate_;
  std::unique_ptr<NativeWidget> native_widget_;
  InitParams::Ownership ownership_ = InitParams::Ownership::kWidgetOwnsNativeWidget;
  InitParams::Type type_ = InitParams::Type::kWindow;
  std::unique_ptr<View> root_view_;
  NonClientView* non_client_view_ = nullptr;
  std::unique_ptr<FocusManager> focus_manager_;
  base::ObserverList<WidgetObserver> observers_;
  FrameType frame_type_ = FrameType::kDefault;
  bool remove_standard_frame_ = false;
  gfx::Size aspect_ratio_;
  int size_constraint_changes_ = 0;
  bool closed_ = false;
  bool destroying_ = false;
  std::vector<gfx::Rect> shape_;
  base::WeakPtrFactory<Widget> weak_factory_{this};
};

}  // namespace views

#endif  // ENGINE_UI_WIDGET_H_
