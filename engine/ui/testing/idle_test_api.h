// Test hooks of the idle model: the user's idle time and the screen's lock, as the system would
// report them.
//
// Threading: the UI thread.
#ifndef ENGINE_UI_TESTING_IDLE_TEST_API_H_
#define ENGINE_UI_TESTING_IDLE_TEST_API_H_

namespace ui::testing {

void SetIdleTimeForTesting(int seconds);
void SetScreenLockedForTesting(bool locked);

}  // namespace ui::testing

#endif  // ENGINE_UI_TESTING_IDLE_TEST_API_H_
