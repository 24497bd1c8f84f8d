// ToolkitFrameView: the frame view of a toolkit host window. A framed window keeps the system's
// frame (window bounds from the system's frame metrics); a frameless one is a FramelessFrameView.
// It holds the caption-button container of a caption-less window whose caption buttons overlay
// the page, and publishes the area they cover.
//
// Ownership: owned by the widget's non-client view. Threading: UI thread.
#ifndef SRC_UI_TOOLKIT_FRAME_VIEW_WIN_H_
#define SRC_UI_TOOLKIT_FRAME_VIEW_WIN_H_

#include "src/ui/frameless_frame_view.h"

namespace brindlex {

// The minimize, maximize/restore and close buttons drawn over a caption-less window.
class CaptionButtonContainer : public views::View {
 public:
  static constexpr int32_t kButtonWidth = 46;
  static constexpr int32_t kButtonHeight = 32;

  struct ButtonState {
    bool visible = true;
    bool enabled = true;
  };

  ButtonState minimize;
  ButtonState maximize;
  bool maximize_shows_restore = false;
  ButtonState close;

  gfx::Size GetPreferredSize() const override;
  const char* GetClassName() const override { return "CaptionButtonContainer"; }
};

class ToolkitFrameView : public FramelessFrameView {
 public:
  static constexpr char kClassName[] = "ToolkitFrameView";

  ToolkitFrameView();
  ~ToolkitFrameView() override;

  void Init(HostWindow* window, views::Widget* frame) override;
  // Null unless the window is caption-less with the caption-button overlay.
  CaptionButtonContainer* caption_button_container() const { return caption_buttons_; }

  // views::NonClientFrameView:
  int NonClientHitTest(const gfx::Point& point) override;
  gfx::Rect GetBoundsForClientView() const override;
  gfx::Rect GetWindowBoundsForClientBounds(const gfx::Rect& client_bounds) const override;
  void Layout() override;
  const char* GetClassName() const override { return kClassName; }

 private:
  CaptionButtonContainer* caption_buttons_ = nullptr;
};

// Sets the caption buttons' visibility and enabled state from the window's abilities and state.
void UpdateCaptionButtons(CaptionButtonContainer* container, HostWindow* window);
// Gives the caption-button area the window's overlay button colour and lays it out again.
void RefreshCaptionButtonArea(ToolkitFrameView* frame_view);

}  // namespace brindlex

#endif  // SRC_UI_TOOLKIT_FRAME_VIEW_WIN_H_
