// ToolkitPageView: the native side of a page view on this platform. It watches the page, reaches
// the toolkit view that shows it, and resizes or moves that view when the window's size changes,
// following the auto-resize flags the script set.
//
//   flags 1: follow the window's width change     2: follow its height change
//         4: keep x and width proportional to the window's width
//         8: keep y and height proportional to the window's height
//
// Proportions are recorded once, at the first window resize after the flags or the bounds were
// set. A proportion recorded against a zero or non-finite ratio (a view at x 0, a window of width
// 0) is not applied: that part of the view keeps its value. Results are clamped to int32.
//
// Every operation does nothing without a view; the bounds then read as empty.
//
// Ownership: the page view object owns it; it does not own the view. Threading: UI thread.
#ifndef SRC_UI_TOOLKIT_PAGE_VIEW_H_
#define SRC_UI_TOOLKIT_PAGE_VIEW_H_

#include <cstdint>
#include <memory>

#include "engine/content/page_contents_observer.h"
#include "engine/ui/geometry.h"
#include "engine/ui/view.h"
#include "src/ui/hit_test_provider.h"

namespace brindlex {

// The platform-neutral page view: a page observer that keeps the toolkit view holding the page.
// TODO: the page's developer-tools host (its DevTools panel view) owns this view; until it exists
// the page view object hands over the view that shows the page.
class PageViewBase : public content::PageContentsObserver {
 public:
  PageViewBase(content::PageContents* page, views::View* view);
  ~PageViewBase() override;

  // The view of the page's developer-tools host, or null.
  views::View* GetView() const { return view_.view(); }

 private:
  views::ViewTracker view_;
};

// In a window it answers the window's non-client hit test: a point over what the page marked
// draggable is the window's caption (contents_object.h, IsDraggableAt).
class ToolkitPageView : public PageViewBase, public HitTestProvider {
 public:
  enum AutoResizeFlags : uint8_t {
    kAutoResizeWidth = 1,
    kAutoResizeHeight = 2,
    kAutoResizeHorizontal = 4,
    kAutoResizeVertical = 8,
  };

  ToolkitPageView(content::PageContents* page, views::View* view);
  ~ToolkitPageView() override;

  void SetAutoResizeFlags(uint8_t flags);
  uint8_t auto_resize_flags() const { return flags_; }
  void SetPageViewBounds(const gfx::Rect& bounds);
  gfx::Rect GetPageViewBounds() const;
  void SetPageViewBackgroundColor(uint32_t argb);
  // The page's view became ready (its main frame's renderer can draw): the view is laid out
  // again.
  void OnPageViewReady();

  // Called by the window before each auto-resize, with its size before the change.
  void RecordAutoResizeProportions(const gfx::Size& window_size);
  void AutoResizePageView(const gfx::Rect& new_window_bounds,
                          int32_t width_delta,
                          int32_t height_delta);

  // HitTestProvider:
  int NonClientHitTest(const gfx::Point& point) override;

  // content::PageContentsObserver:
  void RenderViewReady() override { OnPageViewReady(); }

 private:
  uint8_t flags_ = 0;
  bool horizontal_recorded_ = false;
  float width_ratio_ = 0;
  float x_ratio_ = 0;
  bool vertical_recorded_ = false;
  float height_ratio_ = 0;
  float y_ratio_ = 0;
};

std::unique_ptr<ToolkitPageView> CreateToolkitPageView(content::PageContents* page,
                                                       views::View* view);

}  // namespace brindlex

#endif  // SRC_UI_TOOLKIT_PAGE_VIEW_H_
