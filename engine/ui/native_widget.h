// NativeWidget: the platform side of a widget.
//
// The desktop kind keeps a system window (winsys/window) for its widget: bounds, visibility,
// activation, show states and stacking live there, converted between the screen's pixels and the
// widget's DIPs (display::Screen). The system's messages reach HandleMessage(); an embedder's
// native widget derives from this class and sees every message first in PreHandleMessage().
// The child kind lives inside its parent's system window and keeps its own state.
//
// The desktop kind hears its bounds and state changes through the size and move messages of its
// system window (the window manager sends them for changes this widget makes too); activation
// changes it tells the widget directly. The child kind tells its widget directly.
//
// Ownership: owned by its widget (see widget.h). Threading: UI thread.
#ifndef ENGINE_UI_NATIVE_WIDGET_H_
#define ENGINE_UI_NATIVE_WIDGET_H_

#include <memory>

#include "engine/ui/compositor.h"
#include "engine/ui/geometry.h"
#include "engine/ui/toolkit_window.h"
#include "engine/ui/widget.h"
#include "winsys/window/window.h"

namespace views {

class DragDropClient;

class NativeWidget {
 public:
  enum class Kind { kDesktop, kChild };

  // The system window class of desktop native widgets.
  static constexpr char16_t kWindowClassName[] = u"BrindlexToolkitWindow";

  NativeWidget(Kind kind, Widget* widget);
  NativeWidget(const NativeWidget&) = delete;
  NativeWidget& operator=(const NativeWidget&) = delete;
  // Destroys the system window when it is still there.
  virtual ~NativeWidget();

  Kind kind() const { return kind_; }
  Widget* widget() const { return widget_; }
  ToolkitWindow* toolkit_window() const { return toolkit_window_.get(); }
  // Null for the child kind and once the system window is gone.
  winsys::HWND hwnd() const { return hwnd_; }
  ui::Compositor* compositor() const { return compositor_.get(); }

  void InitNativeWidget(const Widget::InitParams& params);

  void Show(ShowState state, const gfx::Rect& restore_bounds);
  void Hide();
  bool IsVisible() const;
  void Activate();
  void Deactivate();
  bool IsActive() const;
  void Maximize();
  void Minimize();
  void Restore();
  bool IsMaximized() const;
  bool IsMinimized() const;
  void SetFullscreen(bool fullscreen);
  bool IsFullscreen() const { return fullscreen_; }
  void SetBounds(const gfx::Rect& bounds);
  gfx::Rect GetWindowBoundsInScreen() const;
  gfx::Rect GetClientAreaBoundsInScreen() const;
  gfx::Rect GetRestoredBounds() const;
  // Window bounds for client bounds, both in screen pixels: the system's frame for the
  // window's style when the widget uses the native frame, else the same rectangle.
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const;
  void SetZOrderLevel(int level);
  int GetZOrderLevel() const { return z_order_level_; }
  void FlashFrame(bool flash);
  void SetTitle(const std::u16string& title);
  void SchedulePaintInRect(const gfx::Rect& rect);
  // Destroys the system window (the widget hears it through the destroy messages).
  void Close();

  // The system's messages for the window.
  winsys::LRESULT HandleMessage(winsys::UINT message, winsys::WPARAM wparam, winsys::LPARAM lparam);

 protected:
  // Sees every message first; true when it handled the message (`*result` is the answer).
  virtual bool PreHandleMessage(winsys::UINT message,
                                winsys::WPARAM wparam,
                                winsys::LPARAM lparam,
                                winsys::LRESULT* result) {
    return false;
  }

 private:
  static winsys::LRESULT WindowProcedure(winsys::HWND hwnd,
                                         winsys::UINT message,
                                         winsys::WPARAM wparam,
                                         winsys::LPARAM lparam);
  void SetActive(bool active);
  void NotifyBoundsChanged();

  const Kind kind_;
  Widget* const widget_;
  std::unique_ptr<ToolkitWindow> toolkit_window_;
  std::unique_ptr<ui::Compositor> compositor_;
  std::unique_ptr<DragDropClient> drag_drop_client_;
  winsys::HWND hwnd_ = nullptr;
  // State of the child kind (the desktop kind reads the system window).
  gfx::Rect child_bounds_;
  bool child_visible_ = false;
  bool active_ = false;
  bool fullscreen_ = false;
  gfx::Rect bounds_before_fullscreen_;
  int z_order_level_ = 0;
  bool flashing_ = false;
};

}  // namespace views

#endif  // ENGINE_UI_NATIVE_WIDGET_H_
