// FramelessFrameView: the frame of a window without a system frame. The whole window belongs to
// the client view; the window's own hit test (a page's draggable regions) decides what acts as
// title bar, and a thin border still resizes the window.
//
// Ownership: owned by the widget's non-client view; it registers itself with its window while it
// lives. Threading: UI thread.
#ifndef SRC_UI_FRAMELESS_FRAME_VIEW_H_
#define SRC_UI_FRAMELESS_FRAME_VIEW_H_

#include "engine/ui/non_client_view.h"

namespace views {
class Widget;
}

namespace brindlex {

class HostWindow;

class FramelessFrameView : public views::NonClientFrameView {
 public:
  static constexpr char kClassName[] = "FramelessFrameView";
  // The resize border inside the window's edges, and the size of the corner handles.
  static constexpr int kResizeBorderThickness = 4;
  static constexpr int kResizeCornerSize = 16;

  FramelessFrameView();
  FramelessFrameView(const FramelessFrameView&) = delete;
  FramelessFrameView& operator=(const FramelessFrameView&) = delete;
  ~FramelessFrameView() override;

  virtual void Init(HostWindow* window, views::Widget* frame);
  HostWindow* window() const { return window_; }
  views::Widget* frame() const { return frame_; }

  // The resize code at `point` with the fixed border, 0 when the window cannot be resized there.
  int FramelessResizeBorderHitTest(const gfx::Point& point);
  int ResizeBorderHitTest(const gfx::Point& point, const gfx::Insets& insets);

  // views::NonClientFrameView:
  int NonClientHitTest(const gfx::Point& point) override;
  views::View* GetEventHandlerForRect(views::View* root, const gfx::Rect& rect) override;
  gfx::Rect GetBoundsForClientView() const override;
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const override;
  gfx::Size GetMinimumSize() const override;
  gfx::Size GetMaximumSize() const override;
  gfx::Size GetPreferredSize() const override;
  const char* GetClassName() const override { return kClassName; }

 private:
  HostWindow* window_ = nullptr;
  views::Widget* frame_ = nullptr;
};

}  // namespace brindlex

#endif  // SRC_UI_FRAMELESS_FRAME_VIEW_H_
