// Test hooks of the screen: change the displays (observers hear it) and the cursor position.
//
// Threading: UI thread.
#ifndef ENGINE_UI_TESTING_SCREEN_TEST_API_H_
#define ENGINE_UI_TESTING_SCREEN_TEST_API_H_

#include <vector>

#include "engine/ui/screen.h"

namespace display {

class ScreenTestApi {
 public:
  // An empty list gives back the default display. The first display is the primary one.
  static void SetDisplays(std::vector<Display> displays);
  // One display of `bounds` (DIPs) at `scale`, its work area `taskbar_height` shorter.
  static void SetSingleDisplay(const gfx::Rect& bounds, float scale, int32_t taskbar_height = 40);
  static void SetCursorScreenPoint(const gfx::Point& point);
  // The default display and cursor again.
  static void Reset();
};

}  // namespace display

#endif  // ENGINE_UI_TESTING_SCREEN_TEST_API_H_
