/*
 * Checks which kind of native widget a widget gets from its type and parent, and what
 * StartFileDrag hands to the window's drag-drop client. The results are read back from the widgets
 * and from the test screen and window system, whose global state the fixture resets after each
 * test.
 */
#include "src/ui/toolkit_delegate.h"

#include <memory>

#include "engine/ui/drag_drop.h"
#include "engine/ui/native_widget.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/widget.h"
#include "gtest/gtest.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

class ToolkitDelegateTest : public ::testing::Test {
 protected:
  // Runs after the test's local widgets are gone but before delegate_ is destroyed, so no live
  // widget of a test sees the reset.
  void TearDown() override {
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }
  ToolkitDelegate delegate_;
};

// A parent alone does not make a child widget: menus and tooltips stay desktop widgets with one,
// while a popup changes kind with it.
TEST_F(ToolkitDelegateTest, NativeWidgetKindFollowsParentAndType) {
  views::Widget parent;
  parent.Init(views::Widget::InitParams());
  using Type = views::Widget::InitParams::Type;
  struct Case {
    Type type;
    bool with_parent;
    views::NativeWidget::Kind kind;
  } cases[] = {
      {Type::kPopup, true, views::NativeWidget::Kind::kChild},
      {Type::kWindow, true, views::NativeWidget::Kind::kChild},
      {Type::kMenu, true, views::NativeWidget::Kind::kDesktop},
      {Type::kTooltip, true, views::NativeWidget::Kind::kDesktop},
      {Type::kPopup, false, views::NativeWidget::Kind::kDesktop},
  };
  for (const Case& c : cases) {
    views::Widget widget;
    views::Widget::InitParams params(c.type);
    if (c.with_parent)
      params.parent = parent.GetNativeWindow();
    widget.Init(std::move(params));
    // The type's number tells which row failed.
    EXPECT_EQ(widget.native_widget()->kind(), c.kind) << static_cast<int>(c.type);
  }
}

TEST_F(ToolkitDelegateTest, FileDragCarriesEveryPathAndTheFirstName) {
  // Set before the drag starts, because the drag's screen location is expected to be the cursor's.
  display::ScreenTestApi::SetCursorScreenPoint(gfx::Point(30, 40));
  views::Widget widget;
  widget.Init(views::Widget::InitParams());
  std::vector<base::FilePath> files = {base::FilePath("/tmp/a/one.txt"),
                                       base::FilePath("/tmp/b/two.png"),
                                       base::FilePath("/tmp/three")};
  StartFileDrag(files, gfx::MultiScaleImage(), widget.GetNativeWindow());
  const auto& drags = widget.GetNativeWindow()->drag_drop_client()->drags();
  // Fatal on failure, since drags[0] is read next.
  ASSERT_EQ(drags.size(), 1u);
  const auto& drag = drags[0];
  ASSERT_TRUE(drag.data.drag_image());
  EXPECT_EQ(drag.data.drag_image()->title, u"one.txt");
  EXPECT_TRUE(drag.data.drag_image()->url.empty());
  ASSERT_EQ(drag.data.filenames().size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(drag.data.filenames()[i].path, files[i]);
    EXPECT_TRUE(drag.data.filenames()[i].display_name.empty());
  }
  EXPECT_EQ(drag.allowed_operations, views::DRAG_COPY | views::DRAG_LINK);
  EXPECT_EQ(drag.screen_location, gfx::Point(30, 40));
  // Without a root window nothing happens.
  StartFileDrag(files, gfx::MultiScaleImage(), nullptr);
}

}  // namespace
}  // namespace brindlex
