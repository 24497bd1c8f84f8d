/*
 * Sorts a point into a resize edge, a corner or nothing by comparing it with strips along the four
 * sides of the frame. The top and bottom strips are tried before the side strips, so a point that
 * lies in two strips is settled by its row first.
 */
#include "engine/ui/hit_testing.h"

namespace views {

int GetHTComponentForFrame(const gfx::Point& point,
                           const gfx::Size& size,
                           const gfx::Insets& insets,
                           int top_corner_height,
                           int corner_width,
                           bool can_resize) {
  int x = point.x();
  int y = point.y();
  int width = size.width();
  int height = size.height();
  if (!can_resize || x < 0 || y < 0 || x >= width || y >= height)
    return ui::HTNOWHERE;
  bool left = x < insets.left();
  bool right = x >= width - insets.right();
  bool top = y < insets.top();
  bool bottom = y >= height - insets.bottom();
  bool near_left = x < corner_width;
  bool near_right = x >= width - corner_width;
  if (top) {
    if (near_left)
      return ui::HTTOPLEFT;
    if (near_right)
      return ui::HTTOPRIGHT;
    return ui::HTTOP;
  }
  if (bottom) {
    if (near_left)
      return ui::HTBOTTOMLEFT;
    if (near_right)
      return ui::HTBOTTOMRIGHT;
    return ui::HTBOTTOM;
  }
  // Side strips still answer corners near their ends: in a frame 100 high with `corner_width` 16,
  // y = 84 gives HTBOTTOMLEFT and y = 83 gives HTLEFT.
  if (left)
    return y < top_corner_height ? ui::HTTOPLEFT
                                 : (y >= height - corner_width ? ui::HTBOTTOMLEFT : ui::HTLEFT);
  if (right)
    return y < top_corner_height ? ui::HTTOPRIGHT
                                 : (y >= height - corner_width ? ui::HTBOTTOMRIGHT : ui::HTRIGHT);
  return ui::HTNOWHERE;
}

}  // namespace views
