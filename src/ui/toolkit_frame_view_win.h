// ToolkitFrameView: the frame view of a toolkit host window. A framed window keeps the system's
// frame (window bounds from the system's frame metrics); a frameless one is a FramelessFrameView.
// It holds the caption-button container of a caption-less window whose caption buttons overlay
// the page, and publishes the area they cover.
//
// Ownership: owned by the widget's non-client view. Threading: UI thread.
#ifndef SRC_UI_TOOLKIT_FRAME_VIEW_WIN_H_
#define SRC_UI_TOOLKIT_FRAME_VIEW_WIN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/ui/frameless_frame_view.h"

namespace brindlex {

// The caption buttons' kinds (in the system's numbering).
enum class CaptionButtonKind : int32_t { kMinimize = 2, kMaximize = 3, kRestore = 4, kClose = 5 };

// A caption button's accessible name, which the system shows as its tooltip.
std::u16string CaptionButtonTooltip(CaptionButtonKind kind);

// The minimize, maximize/restore and close buttons drawn over a caption-less window, in a row at
// the container's end. The pointer hovers a button and presses it through the window's
// non-client mouse messages (toolkit_native_widget_win.h).
class CaptionButtonContainer : public views::View {
 public:
  // A button's size: the first in display order is kButtonWidth wide, every other one a pixel
  // wider.
  static constexpr int32_t kButtonWidth = 45;
  static constexpr int32_t kButtonHeight = 29;

  struct ButtonState {
    bool visible = true;
    bool enabled = true;
    bool hovered = false;
    bool pressed = false;
  };

  ButtonState minimize;
  ButtonState maximize;
  bool maximize_shows_restore = false;
  ButtonState close;

  // The kind of the visible button under `point` (container coordinates); nothing between or
  // beside them.
  std::optional<CaptionButtonKind> ButtonAt(const gfx::Point& point) const;
  // The state of the button of `kind` (maximize and restore share one).
  ButtonState& StateOf(CaptionButtonKind kind);
  // Hovers the button under `point` only; a point on none hovers none.
  void HoverAt(const gfx::Point& point);
  // Every button back to its normal state: not hovered, not pressed.
  void ResetStates();

  gfx::Size GetPreferredSize() const override;
  const char* GetClassName() const override { return "CaptionButtonContainer"; }

 private:
  // The visible buttons in display order with their widths.
  std::vector<std::pair<CaptionButtonKind, int32_t>> VisibleButtons() const;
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
// Every caption button of the window's frame view back to its normal state, when the window has
// the caption-button overlay.
void ResetCaptionButtonStates(ToolkitFrameView* frame_view);
// Gives the caption-button area the window's overlay button colour and lays it out again.
void RefreshCaptionButtonArea(ToolkitFrameView* frame_view);

}  // namespace brindlex

#endif  // SRC_UI_TOOLKIT_FRAME_VIEW_WIN_H_
