// PictureInPictureWindow: the engine's floating window that shows a page's video outside the
// page, above the other windows. It is a top-level widget of its own (so it has its own system
// window, which the embedder may mark, say with an application user model id), kept above normal
// windows, resizable but never maximised, showing nothing until its controller shows it.
//
//   std::unique_ptr<PictureInPictureWindow> window = PictureInPictureWindow::Create(controller);
//   window->GetNativeWindow()->GetHostHandle();   // the system window
//
// Ownership: whoever asked for it (the embedder hands it to the controller, which owns it); the
// window owns its widget and closes it when destroyed. It does not own its controller, which
// outlives it. Threading: UI thread.
#ifndef ENGINE_CONTENT_PICTURE_IN_PICTURE_WINDOW_H_
#define ENGINE_CONTENT_PICTURE_IN_PICTURE_WINDOW_H_

#include <memory>

#include "engine/ui/geometry.h"

namespace views {
class ToolkitWindow;
class Widget;
class WidgetDelegate;
}  // namespace views

namespace content {

class PictureInPictureWindowController;

// The size a new window starts with, in screen DIPs: a 16:9 frame small enough to stay out of
// the way.
inline constexpr gfx::Size kPictureInPictureWindowSize{400, 225};

class PictureInPictureWindow {
 public:
  // A hidden window for `controller`, at the bottom right of the primary display's work area
  // (the screen's origin when there is no screen).
  static std::unique_ptr<PictureInPictureWindow> Create(
      PictureInPictureWindowController* controller);

  PictureInPictureWindow(const PictureInPictureWindow&) = delete;
  PictureInPictureWindow& operator=(const PictureInPictureWindow&) = delete;
  ~PictureInPictureWindow();

  PictureInPictureWindowController* controller() const { return controller_; }
  // The widget's toolkit window; its host handle is the system window. Null once closed.
  views::ToolkitWindow* GetNativeWindow() const;
  views::Widget* widget() const { return widget_.get(); }

  void Show();
  void Hide();
  bool IsVisible() const;
  // Closes the widget; the object stays until its owner deletes it.
  void Close();
  bool IsClosed() const;
  gfx::Rect GetBounds() const;

 private:
  explicit PictureInPictureWindow(PictureInPictureWindowController* controller);

  PictureInPictureWindowController* const controller_;
  // Declared before the widget, which holds it weakly and must go first.
  std::unique_ptr<views::WidgetDelegate> delegate_;
  std::unique_ptr<views::Widget> widget_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PICTURE_IN_PICTURE_WINDOW_H_
