/*
 * Checks the frameless frame through real host windows: hit tests, size limits, event targeting
 * and the caption button overlay. Windows are built hidden from option dictionaries, first by the
 * constructor and then by HostWindowInitFromOptions, and a stub provider stands in for a page's
 * draggable regions. The overlay tests drive the buttons with system mouse messages sent to the
 * window handle and read their state back. Screen and window system are global, so the fixture
 * resets them after each test.
 */
#include "src/ui/frameless_frame_view.h"

#include <limits>
#include <memory>

#include "engine/ui/hit_testing.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/ui/widget.h"
#include "gtest/gtest.h"
#include "src/ui/hit_test_provider.h"
#include "src/ui/toolkit_frame_view_win.h"
#include "src/ui/toolkit_host_window_win.h"
#include "winsys/testing/window_test_api.h"

namespace brindlex {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class CaptionProvider : public HitTestProvider {
 public:
  // The top 30 pixels act as a title bar.
  int NonClientHitTest(const gfx::Point& point) override {
    // Rows 4 to 29 answer as caption. Rows 0 to 3 are left unanswered because they belong to the
    // 4-pixel resize border, so a hit there must come from the border.
    return point.y() < 30 && point.y() >= 4 ? ui::HTCAPTION : ui::HTNOWHERE;
  }
};

class FramelessFrameViewTest : public ::testing::Test {
 protected:
  void TearDown() override {
    display::ScreenTestApi::Reset();
    winsys::testing::ResetWindowSystemForTesting();
  }
  // The options are used twice: the constructor reads those that shape the window, such as the
  // frame, and the init call applies the rest, such as resizability. The window stays hidden
  // unless a test shows it.
  std::unique_ptr<ToolkitHostWindow> Make(bool resizable) {
    base::Value::Dict dict;
    dict.Set(kOptionShow, false);
    dict.Set(kOptionFrame, false);
    dict.Set(kOptionResizable, resizable);
    dict.Set(kOptionWidth, 400);
    dict.Set(kOptionHeight, 300);
    WindowOptions options(std::move(dict));
    auto window = std::make_unique<ToolkitHostWindow>(options, nullptr);
    HostWindowInitFromOptions(window.get(), options);
    return window;
  }
};

// Runs one new window per row. Together the rows show that the resize border needs a resizable,
// unmaximized window, while the caption works on fixed windows too: (1, 150) is HTLEFT on a
// resizable window and HTCLIENT on a fixed or maximized one.
TEST_F(FramelessFrameViewTest, HitTestsOfResizableNonResizableAndMaximizedWindows) {
  CaptionProvider caption;
  struct Case {
    const char* name;
    bool resizable;
    bool maximized;
    gfx::Point point;
    int code;
  } cases[] = {
      {"resizable left edge", true, false, {1, 150}, ui::HTLEFT},
      {"resizable top-left corner", true, false, {1, 1}, ui::HTTOPLEFT},
      {"resizable caption", true, false, {200, 10}, ui::HTCAPTION},
      {"resizable inside", true, false, {200, 150}, ui::HTCLIENT},
      {"fixed left edge", false, false, {1, 150}, ui::HTCLIENT},
      {"fixed caption", false, false, {200, 10}, ui::HTCAPTION},
      {"maximized left edge", true, true, {1, 150}, ui::HTCLIENT},
  };
  for (const Case& c : cases) {
    auto window = Make(c.resizable);
    // The window stores a bare pointer, so the provider is declared outside the loop and removed
    // again before the window goes.
    window->AddHitTestProvider(&caption);
    if (c.maximized) {
      window->ShowWindow();
      window->MaximizeWindow();
    }
    ToolkitFrameView* frame = window->toolkit_frame_view();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->NonClientHitTest(c.point), c.code) << c.name;
    window->RemoveHitTestProvider(&caption);
  }
}

TEST_F(FramelessFrameViewTest, SizesAndBounds) {
  auto window = Make(true);
  ToolkitFrameView* frame = window->toolkit_frame_view();
  EXPECT_EQ(frame->GetWindowBoundsForClientBounds(gfx::Rect(10, 10, 0, 300)),
            gfx::Rect(10, 10, 1, 1));
  EXPECT_EQ(frame->GetWindowBoundsForClientBounds(gfx::Rect(10, 10, 20, 30)),
            gfx::Rect(10, 10, 20, 30));
  // The maximum has a width of 800 but a height of 0, and the frame reports that as unlimited both
  // ways. The minimum passes through unchanged.
  window->SetContentAreaLimits(gfx::SizeLimits(gfx::Size(100, 50), gfx::Size(800, 0)));
  EXPECT_EQ(frame->GetMaximumSize(), gfx::Size(kMax, kMax));
  EXPECT_EQ(frame->GetMinimumSize(), gfx::Size(100, 50));
  // The client view covers the whole window.
  EXPECT_EQ(frame->GetBoundsForClientView(), frame->GetLocalBounds());
  // Title-bar areas never reach the views under them; client areas are targeted as usual.
  CaptionProvider caption;
  window->AddHitTestProvider(&caption);
  views::View* child = frame->AddChildView(std::make_unique<views::View>());
  // The child fills the frame, so it is the normal target at both points and only the hit test can
  // make the results differ: row 10 is caption and stays with the frame, row 150 reaches the
  // child.
  child->SetBoundsRect(frame->GetLocalBounds());
  EXPECT_EQ(frame->GetEventHandlerForRect(frame, gfx::Rect(200, 10, 1, 1)), frame);
  EXPECT_EQ(frame->GetEventHandlerForRect(frame, gfx::Rect(200, 150, 1, 1)), child);
  window->RemoveHitTestProvider(&caption);
}

TEST_F(FramelessFrameViewTest, HostWindowAsksTheResizeBorderFirst) {
  auto window = Make(true);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(1, 150)), ui::HTLEFT);
  // Zero means the window has no opinion; the frame view is what turns that into HTCLIENT.
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(200, 150)), 0);
  window->ShowWindow();
  window->SetWindowFullscreen(true);
  // In fullscreen the frame view answers before it asks the window or the border, so the same edge
  // point is now client area.
  EXPECT_EQ(window->toolkit_frame_view()->NonClientHitTest(gfx::Point(1, 150)), ui::HTCLIENT);
}

TEST_F(FramelessFrameViewTest, CaptionButtonOverlayPublishesItsArea) {
  base::Value::Dict dict;
  dict.Set(kOptionShow, false);
  dict.Set(kOptionCaptionStyle, "hidden");
  base::Value::Dict overlay;
  overlay.Set(kOverlayHeight, 40);
  overlay.Set(kOverlayButtonColor, "#102030");
  dict.Set(kOptionCaptionButtonOverlay, std::move(overlay));
  WindowOptions options(std::move(dict));
  ToolkitHostWindow window(options, nullptr);
  HostWindowInitFromOptions(&window, options);
  // A colour text without alpha comes out opaque: "#102030" gives 0xFF102030.
  EXPECT_EQ(window.overlay_button_color(), 0xFF102030u);
  CaptionButtonContainer* buttons = window.toolkit_frame_view()->caption_button_container();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->GetBackgroundColor(), 0xFF102030u);
  gfx::Rect area = *window.GetCaptionAreaRect();
  EXPECT_EQ(area.height(), 40);
  // No width option is set, so the expected right edge of 800 rests on the window's default width.
  EXPECT_EQ(area.right(), 800);
  // Switching minimizing off is checked through the button's visibility, switching closing off
  // through its enabled state.
  window.SetWindowMinimizable(false);
  EXPECT_FALSE(buttons->minimize.visible);
  window.SetWindowClosable(false);
  EXPECT_FALSE(buttons->close.enabled);
}

// The overlay's buttons: their hit-test codes and widths, their tooltips, hover and press through
// the window's non-client mouse messages, and the normal state again after a size change.
TEST_F(FramelessFrameViewTest, CaptionButtonsHoverPressAndAnswerTheHitTest) {
  base::Value::Dict dict;
  dict.Set(kOptionCaptionStyle, "hidden");
  dict.Set(kOptionCaptionButtonOverlay, true);
  WindowOptions options(std::move(dict));
  ToolkitHostWindow window(options, nullptr);
  HostWindowInitFromOptions(&window, options);
  ToolkitFrameView* frame = window.toolkit_frame_view();
  CaptionButtonContainer* buttons = frame->caption_button_container();
  ASSERT_NE(buttons, nullptr);
  const int32_t width = CaptionButtonContainer::kButtonWidth;
  // One button has the plain width and the two others are a pixel wider.
  EXPECT_EQ(buttons->GetPreferredSize().width(), width + 2 * (width + 1));
  const gfx::Rect area = buttons->bounds();
  const gfx::Point on_minimize(area.x() + 10, 5);
  // Even if the first button is the wider one, at width + 1, this point lies 9 pixels inside the
  // second.
  const gfx::Point on_maximize(area.x() + width + 10, 5);
  const gfx::Point on_close(area.right() - 5, 5);
  EXPECT_EQ(frame->NonClientHitTest(on_minimize), ui::HTMINBUTTON);
  EXPECT_EQ(frame->NonClientHitTest(on_maximize), ui::HTMAXBUTTON);
  EXPECT_EQ(frame->NonClientHitTest(on_close), ui::HTCLOSE);
  EXPECT_EQ(CaptionButtonTooltip(CaptionButtonKind::kRestore), u"Restore");
  EXPECT_EQ(CaptionButtonTooltip(CaptionButtonKind::kClose), u"Close");

  // A frame view point as the system reports it: screen pixels packed in the second parameter.
  const winsys::HWND hwnd = window.GetWindowHandle();
  // Packs y into the high 16 bits and x into the low 16. With the window at (100, 50), point (10,
  // 5) becomes x 110 and y 55, or 0x0037006E. The mask keeps a negative x from overwriting y.
  auto at = [&](const gfx::Point& point) {
    const gfx::Rect bounds = window.GetWindowBounds();
    const int32_t x = bounds.x() + point.x();
    const int32_t y = bounds.y() + point.y();
    return static_cast<winsys::LPARAM>((static_cast<uint32_t>(y) << 16) | (x & 0xFFFF));
  };
  winsys::SendMessage(hwnd, winsys::WM_NCMOUSEMOVE, ui::HTCLOSE, at(on_close));
  EXPECT_TRUE(buttons->close.hovered);
  EXPECT_FALSE(buttons->minimize.hovered);
  winsys::SendMessage(hwnd, winsys::WM_NCMOUSELEAVE, 0, 0);
  EXPECT_FALSE(buttons->close.hovered);

  winsys::SendMessage(hwnd, winsys::WM_NCLBUTTONDOWN, ui::HTMINBUTTON, at(on_minimize));
  EXPECT_TRUE(buttons->minimize.pressed);
  // The press alone must not minimize; the release over the same button clears the pressed state
  // and carries out the action.
  winsys::SendMessage(hwnd, winsys::WM_NCLBUTTONUP, ui::HTMINBUTTON, at(on_minimize));
  EXPECT_FALSE(buttons->minimize.pressed);
  EXPECT_TRUE(window.IsWindowMinimized());

  // Hover is set by hand, so the size message is the one thing that can clear it here.
  buttons->close.hovered = true;
  winsys::testing::InjectSize(hwnd, winsys::SIZE_RESTORED, 800, 600);
  EXPECT_FALSE(buttons->close.hovered);
}

}  // namespace
}  // namespace brindlex
