/*
 * Checks the page view's resize arithmetic and hit testing against expected rectangles and codes.
 * The resize tests make the record and resize calls themselves, on a plain view with no window.
 * The last test builds a frameless host window that is not shown and asks it about points, so its
 * answers also depend on the page view being added to the window and on a contents object being
 * attached to the page.
 */
#include "src/ui/toolkit_page_view.h"

#include <limits>
#include <memory>

#include "engine/base/single_thread_task_executor.h"
#include "engine/content/page_contents.h"
#include "engine/ui/hit_testing.h"
#include "engine/ui/testing/screen_test_api.h"
#include "gtest/gtest.h"
#include "src/browser/contents_object.h"
#include "src/ui/toolkit_host_window_win.h"
#include "src/ui/window_options.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

class ToolkitPageViewTest : public ::testing::Test {
 protected:
  ToolkitPageViewTest()
      : page_(content::PageContents::Create(content::PageContents::CreateParams(nullptr))) {}

  // Records against `before` and resizes to `after`, as the window does.
  void Resize(ToolkitPageView* page_view, gfx::Size before, gfx::Size after) {
    // Recording comes first because the ratios need the view's bounds from before the change. With
    // the calls swapped, a new page view would still have ratios of 0 and keep its proportional
    // bounds.
    page_view->RecordAutoResizeProportions(before);
    page_view->AutoResizePageView(gfx::Rect(after), after.width() - before.width(),
                                  after.height() - before.height());
  }

  // The page views under test are locals of each test body, so they are destroyed before the page
  // they observe and the view they point to.
  std::unique_ptr<content::PageContents> page_;
  views::View view_;
};

TEST_F(ToolkitPageViewTest, AutoResize) {
  using F = ToolkitPageView;
  // In "by delta" the window changes by +50 and -20, so 100 x 50 becomes 150 x 30. In "by
  // proportion" the ratios are 800 / 200 = 4 for x and 800 / 400 = 2 for width, so a window 1600
  // wide gives 400 and 800.
  struct Case {
    const char* name;
    uint8_t flags;
    gfx::Rect start;
    gfx::Size window_before;
    gfx::Size window_after;
    // In the int32 case both ratios are 1, so x and width each scale to the int32 maximum. The
    // expected width is still 0, because with x at the maximum any width would push the right edge
    // past int32.
    gfx::Rect result;
  } cases[] = {
      {"by delta",
       F::kAutoResizeWidth | F::kAutoResizeHeight,
       {10, 10, 100, 50},
       {800, 600},
       {850, 580},
       {10, 10, 150, 30}},
      {"never below 0",
       F::kAutoResizeWidth | F::kAutoResizeHeight,
       {10, 10, 100, 50},
       {800, 600},
       {600, 500},
       {10, 10, 0, 0}},
      {"width only", F::kAutoResizeWidth, {0, 0, 100, 50}, {800, 600}, {900, 700}, {0, 0, 200, 50}},
      {"by proportion",
       F::kAutoResizeHorizontal | F::kAutoResizeVertical,
       {200, 100, 400, 300},
       {800, 600},
       {1600, 1200},
       {400, 200, 800, 600}},
      {"x at 0 stays at 0",
       F::kAutoResizeHorizontal,
       {0, 0, 400, 300},
       {800, 600},
       {1600, 600},
       {0, 0, 800, 300}},
      {"zero-size start",
       F::kAutoResizeHorizontal | F::kAutoResizeVertical,
       {100, 100, 0, 0},
       {800, 600},
       {1600, 1200},
       {200, 200, 0, 0}},
      {"recorded against a zero window",
       F::kAutoResizeHorizontal,
       {100, 0, 200, 50},
       {0, 600},
       {800, 600},
       {100, 0, 200, 50}},
      {"clamped to int32",
       F::kAutoResizeHorizontal,
       {1, 0, 1, 50},
       {1, 600},
       {2147483647, 600},
       {2147483647, 0, 0, 50}},
  };
  for (const Case& c : cases) {
    // A new page view for each case starts with no flags and no recorded ratios. The view is
    // shared, so its bounds are set again before each resize.
    ToolkitPageView page_view(page_.get(), &view_);
    page_view.SetPageViewBounds(c.start);
    page_view.SetAutoResizeFlags(c.flags);
    Resize(&page_view, c.window_before, c.window_after);
    EXPECT_EQ(page_view.GetPageViewBounds(), c.result) << c.name;
  }
}

TEST_F(ToolkitPageViewTest, RatiosAreTakenOnceUntilFlagsOrBoundsAreSetAgain) {
  ToolkitPageView page_view(page_.get(), &view_);
  page_view.SetPageViewBounds(gfx::Rect(100, 0, 200, 50));
  page_view.SetAutoResizeFlags(ToolkitPageView::kAutoResizeHorizontal);
  Resize(&page_view, {400, 600}, {800, 600});
  // Ratios 400 / 100 = 4 and 400 / 200 = 2 turn a window width of 800 into x 200 and width 400.
  EXPECT_EQ(page_view.GetPageViewBounds(), gfx::Rect(200, 0, 400, 50));
  // Kept: the second resize uses the first ratios, not the new bounds.
  Resize(&page_view, {800, 600}, {400, 600});
  EXPECT_EQ(page_view.GetPageViewBounds(), gfx::Rect(100, 0, 200, 50));
  // New bounds take new ratios.
  page_view.SetPageViewBounds(gfx::Rect(0, 0, 400, 50));
  Resize(&page_view, {400, 600}, {800, 600});
  // The new width ratio is 400 / 400 = 1, and x at 0 has no usable ratio. The old ratios of 4 and
  // 2 would have given x 200 and width 400.
  EXPECT_EQ(page_view.GetPageViewBounds(), gfx::Rect(0, 0, 800, 50));
}

TEST_F(ToolkitPageViewTest, WithoutAViewEverythingIsANoOp) {
  ToolkitPageView page_view(page_.get(), nullptr);
  page_view.SetPageViewBounds(gfx::Rect(1, 2, 3, 4));
  page_view.SetAutoResizeFlags(ToolkitPageView::kAutoResizeWidth);
  // The width flag is stored even without a view, so it is the null check in each call that stops
  // the work here.
  Resize(&page_view, {100, 100}, {200, 200});
  EXPECT_EQ(page_view.GetPageViewBounds(), gfx::Rect());
}

// A page whose frames marked one rectangle draggable.
class DraggableContentsObject : public ContentsObject {
 public:
  explicit DraggableContentsObject(const gfx::Rect& draggable) : draggable_(draggable) {}

  bool IsDraggableAt(const gfx::Point& point) const override { return draggable_.Contains(point); }
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override { std::move(reply).Run(0); }

 private:
  // In the page's coordinates: the page view converts a window point before it asks.
  const gfx::Rect draggable_;
};

TEST_F(ToolkitPageViewTest, WhatThePageMarkedDraggableIsTheWindowsCaption) {
  base::SingleThreadTaskExecutor executor;
  base::Value::Dict dict;
  dict.Set(kOptionShow, false);
  dict.Set(kOptionFrame, false);
  dict.Set(kOptionResizable, false);
  WindowOptions options(std::move(dict));
  auto window = std::make_unique<ToolkitHostWindow>(options, nullptr);
  HostWindowInitFromOptions(window.get(), options);
  DraggableContentsObject contents({0, 0, 100, 10});
  ContentsObjectAttach(page_.get(), &contents);
  ToolkitPageView page_view(page_.get(), &view_);
  window->AddPageView(&page_view);
  page_view.SetPageViewBounds({40, 30, 200, 100});

  struct Case {
    gfx::Point point;  // in the window
    int code;
  } cases[] = {
      {{45, 35}, ui::HTCAPTION},   // the page's (5, 5)
      {{45, 45}, ui::HTNOWHERE},   // the page's (5, 15): not marked
      {{35, 35}, ui::HTNOWHERE},   // beside the view
      {{139, 39}, ui::HTCAPTION},  // the region's last point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x() << "," << c.point.y());
    // Asked through the window, so the test also covers the link made by AddPageView. The view
    // starts at (40, 30), so (139, 39) becomes (99, 9), the last point inside a 100 x 10 region.
    EXPECT_EQ(window->NonClientHitTest(c.point), c.code);
  }
  // A page without a contents object marks nothing; a view taken out of the window answers
  // nothing.
  ContentsObjectDetach(page_.get(), &contents);
  EXPECT_EQ(window->NonClientHitTest({45, 35}), ui::HTNOWHERE);
  // Attached again so that the next HTNOWHERE can come only from removing the page view, not from
  // the absent contents object.
  ContentsObjectAttach(page_.get(), &contents);
  window->RemovePageView(&page_view);
  EXPECT_EQ(window->NonClientHitTest({45, 35}), ui::HTNOWHERE);
  // The page belongs to the fixture and outlives `contents`, so the object is detached before it
  // goes out of scope.
  ContentsObjectDetach(page_.get(), &contents);
  // Destroyed here and not at the end of the scope, so that the window is gone before the screen
  // and window system are reset.
  window.reset();
  display::ScreenTestApi::Reset();
  winsys::testing::ResetWindowSystemForTesting();
}

}  // namespace
}  // namespace brindlex
