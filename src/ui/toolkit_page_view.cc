/*
 * Resizes and moves a toolkit view along with its window, and tells the window which points act as
 * its caption. A resize either adds the window's size change to the view or keeps the view's share
 * of the window. The second way takes two calls: RecordAutoResizeProportions stores window-to-view
 * ratios from the size before the change, then AutoResizePageView divides the new size by them. A
 * recorded mark for each axis holds the first ratios through later resizes until the flags or
 * bounds are set again.
 */
#include "src/ui/toolkit_page_view.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/ui/hit_testing.h"
#include "src/browser/contents_object.h"

namespace brindlex {

namespace {

// `extent` / `ratio` truncated toward zero, clamped to int32. Nothing for a ratio recorded
// against a zero extent (0, infinite or NaN): the part keeps its value, which is what the
// quotient would give where it has one (a view at x 0 stays at 0).
std::optional<int32_t> ScaledByRatio(int32_t extent, float ratio) {
  if (ratio == 0.0f || !std::isfinite(ratio))
    return std::nullopt;
  // The ratio is old window size over old view size, so dividing gives the new view size: 800 /
  // 400 = 2, then 1600 / 2 = 800.
  float value = std::trunc(static_cast<float>(extent) / ratio);
  if (!std::isfinite(value))
    return std::nullopt;
  // As a float the int32 maximum rounds up to 2147483648, so >= also stops that value, which the
  // cast below could not hold.
  if (value >= static_cast<float>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<float>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t SaturatedSum(int32_t a, int32_t b) {
  // Added in 64 bits so the sum cannot overflow before the clamp. The floor is 0 because the
  // results are sizes: 100 - 200 gives 0.
  int64_t sum = int64_t{a} + b;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

PageViewBase::PageViewBase(content::PageContents* page, views::View* view)
    : content::PageContentsObserver(page), view_(view) {}

PageViewBase::~PageViewBase() {
  Observe(nullptr);
}

ToolkitPageView::ToolkitPageView(content::PageContents* page, views::View* view)
    : PageViewBase(page, view) {}

ToolkitPageView::~ToolkitPageView() = default;

int ToolkitPageView::NonClientHitTest(const gfx::Point& point) {
  views::View* view = GetView();
  // A hidden view keeps its bounds, so without the visibility test its draggable areas would still
  // move the window.
  if (!view || !view->GetVisible())
    return ui::HTNOWHERE;
  // From the window's coordinates to the view's, which are the page's.
  const gfx::Point in_view = WindowPointToView(view, point);
  if (!view->GetLocalBounds().Contains(in_view))
    return ui::HTNOWHERE;
  const ContentsObject* contents = ContentsObjectFromPage(page_contents());
  return contents && contents->IsDraggableAt(in_view) ? ui::HTCAPTION : ui::HTNOWHERE;
}

std::unique_ptr<ToolkitPageView> CreateToolkitPageView(content::PageContents* page,
                                                       views::View* view) {
  return std::make_unique<ToolkitPageView>(page, view);
}

void ToolkitPageView::SetAutoResizeFlags(uint8_t flags) {
  flags_ = flags;
  // An axis left out of `flags` keeps its mark, but the mark is not read until a later call sets
  // that flag, and that call clears it.
  if (flags & kAutoResizeHorizontal)
    horizontal_recorded_ = false;
  if (flags & kAutoResizeVertical)
    vertical_recorded_ = false;
}

void ToolkitPageView::SetPageViewBounds(const gfx::Rect& bounds) {
  views::View* view = GetView();
  if (!view)
    return;
  view->SetBoundsRect(bounds);
  if (flags_ & kAutoResizeHorizontal)
    horizontal_recorded_ = false;
  if (flags_ & kAutoResizeVertical)
    vertical_recorded_ = false;
  view->InvalidateLayout();
  view->Layout();
}

gfx::Rect ToolkitPageView::GetPageViewBounds() const {
  views::View* view = GetView();
  return view ? view->bounds() : gfx::Rect();
}

void ToolkitPageView::SetPageViewBackgroundColor(uint32_t argb) {
  if (views::View* view = GetView()) {
    view->SetBackgroundColor(argb);
    view->SchedulePaint();
  }
}

void ToolkitPageView::OnPageViewReady() {
  if (views::View* view = GetView()) {
    view->InvalidateLayout();
    view->Layout();
  }
}

void ToolkitPageView::RecordAutoResizeProportions(const gfx::Size& window_size) {
  views::View* view = GetView();
  if (!view)
    return;
  const gfx::Rect& bounds = view->bounds();
  if ((flags_ & kAutoResizeHorizontal) && !horizontal_recorded_) {
    // A width or x of 0 gives infinity or NaN here, not a trap; ScaledByRatio rejects both when
    // the ratio is used.
    width_ratio_ = static_cast<float>(window_size.width()) / static_cast<float>(bounds.width());
    x_ratio_ = static_cast<float>(window_size.width()) / static_cast<float>(bounds.x());
    horizontal_recorded_ = true;
  }
  if ((flags_ & kAutoResizeVertical) && !vertical_recorded_) {
    height_ratio_ = static_cast<float>(window_size.height()) / static_cast<float>(bounds.height());
    y_ratio_ = static_cast<float>(window_size.height()) / static_cast<float>(bounds.y());
    vertical_recorded_ = true;
  }
}

void ToolkitPageView::AutoResizePageView(const gfx::Rect& new_window_bounds,
                                         int32_t width_delta,
                                         int32_t height_delta) {
  views::View* view = GetView();
  if (!view)
    return;
  int32_t dw = (flags_ & kAutoResizeWidth) ? width_delta : 0;
  int32_t dh = (flags_ & kAutoResizeHeight) ? height_delta : 0;
  if (dw != 0 || dh != 0) {
    view->SetSize(gfx::Size(SaturatedSum(view->width(), dw), SaturatedSum(view->height(), dh)));
  }
  if (!(flags_ & (kAutoResizeHorizontal | kAutoResizeVertical)))
    return;
  // Read after the size change above: with flags 1 and 4 both set, a usable ratio replaces the
  // width just set, and an unusable one leaves it with the delta added.
  gfx::Rect bounds = view->bounds();
  int32_t x = bounds.x();
  int32_t y = bounds.y();
  int32_t width = bounds.width();
  int32_t height = bounds.height();
  if (flags_ & kAutoResizeHorizontal) {
    x = ScaledByRatio(new_window_bounds.width(), x_ratio_).value_or(x);
    // Sizes stop at 0, but x and y may be negative: x -100 in a window 800 wide has ratio -8 and
    // moves to -200 at 1600.
    width = std::max(0, ScaledByRatio(new_window_bounds.width(), width_ratio_).value_or(width));
  }
  if (flags_ & kAutoResizeVertical) {
    y = ScaledByRatio(new_window_bounds.height(), y_ratio_).value_or(y);
    height = std::max(0, ScaledByRatio(new_window_bounds.height(), height_ratio_).value_or(height));
  }
  // Set on the view directly, because SetPageViewBounds would clear the marks and the next resize
  // would take new ratios from truncated values.
  view->SetBoundsRect(gfx::Rect(x, y, width, height));
}

}  // namespace brindlex
