// Test hooks of menus: find the menu that runs, choose an item, move the pointer, close it.
//
// Threading: UI thread.
#ifndef ENGINE_UI_TESTING_MENU_RUNNER_TEST_API_H_
#define ENGINE_UI_TESTING_MENU_RUNNER_TEST_API_H_

#include "engine/ui/geometry.h"
#include "engine/ui/menu_runner.h"

namespace views {

class MenuRunnerTestApi {
 public:
  // The runner whose menu runs, the one started last; null when none does.
  static MenuRunner* GetRunningMenu();
  // Runs the command as a click would, then closes the menu.
  static void ChooseCommand(int command_id, int event_flags = 0);
  // The pointer moved over `screen_point`: the root's delegate is asked for a sibling menu.
  static void MovePointerTo(const gfx::Point& screen_point);
  // Closes the running menu without a choice.
  static void CloseRunningMenu();
};

}  // namespace views

#endif  // ENGINE_UI_TESTING_MENU_RUNNER_TEST_API_H_
