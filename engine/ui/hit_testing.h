// Non-client hit-test codes (the system's numbering) and the toolkit's frame hit test, which
// finds the resize edge or corner under a point.
//
// Threading: pure functions.
#ifndef ENGINE_UI_HIT_TESTING_H_
#define ENGINE_UI_HIT_TESTING_H_

#include "engine/ui/geometry.h"

namespace ui {

enum HitTestCode : int {
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTMINBUTTON = 8,
  HTMAXBUTTON = 9,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTBORDER = 18,
  HTCLOSE = 20,
};

}  // namespace ui

namespace views {

// The resize code for `point` in a frame of `size`: the edges `insets` thick answer the edge
// codes, and within `corner_width` of a side (`top_corner_height` of the top) the corner codes;
// HTNOWHERE inside the insets, outside the frame, or when `can_resize` is false.
int GetHTComponentForFrame(const gfx::Point& point,
                           const gfx::Size& size,
                           const gfx::Insets& insets,
                           int top_corner_height,
                           int corner_width,
                           bool can_resize);

}  // namespace views

#endif  // ENGINE_UI_HIT_TESTING_H_
