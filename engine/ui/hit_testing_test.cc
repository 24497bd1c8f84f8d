/*
 * Checks the frame hit test against a table of points on one 200 by 100 frame.
 */
#include "engine/ui/hit_testing.h"

#include "gtest/gtest.h"

namespace views {
namespace {

TEST(FrameHitTest, EdgesCornersAndInside) {
  const gfx::Size size(200, 100);
  const gfx::Insets insets(5);
  // {10, 0} and {0, 10} lie outside the 5-pixel squares where two strips cross, so they are
  // corners only through the 16-pixel corner lengths.
  struct Case {
    gfx::Point point;
    int code;
  } cases[] = {
      {{100, 50}, ui::HTNOWHERE},  {{0, 50}, ui::HTLEFT},          {{199, 50}, ui::HTRIGHT},
      {{100, 0}, ui::HTTOP},       {{100, 99}, ui::HTBOTTOM},      {{2, 2}, ui::HTTOPLEFT},
      {{10, 0}, ui::HTTOPLEFT},    {{199, 99}, ui::HTBOTTOMRIGHT}, {{0, 10}, ui::HTTOPLEFT},
      {{0, 90}, ui::HTBOTTOMLEFT}, {{-1, 50}, ui::HTNOWHERE},      {{200, 50}, ui::HTNOWHERE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetHTComponentForFrame(c.point, size, insets, 16, 16, true), c.code)
        << c.point.x() << "," << c.point.y();
  }
  // The table expects HTLEFT for this point, so the flag alone changes the answer.
  EXPECT_EQ(GetHTComponentForFrame({0, 50}, size, insets, 16, 16, false), ui::HTNOWHERE);
}

}  // namespace
}  // namespace views
