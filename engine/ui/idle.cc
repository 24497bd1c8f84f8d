/*
 * Answers the idle queries from two process-wide variables that change only through the testing
 * setters.
 */
#include "engine/ui/idle.h"

#include "engine/ui/testing/idle_test_api.h"

namespace ui {
namespace {

int g_idle_time = 0;
bool g_screen_locked = false;

}  // namespace

IdleState CalculateIdleState(int idle_threshold) {
  // The lock hides the idle time. The comparison below is inclusive, so a threshold of 0 gives
  // kIdle even at idle time 0.
  if (CheckIdleStateIsLocked())
    return IdleState::kLocked;
  return CalculateIdleTime() >= idle_threshold ? IdleState::kIdle : IdleState::kActive;
}

int CalculateIdleTime() {
  return g_idle_time;
}

bool CheckIdleStateIsLocked() {
  return g_screen_locked;
}

namespace testing {

void SetIdleTimeForTesting(int seconds) {
  g_idle_time = seconds;
}

void SetScreenLockedForTesting(bool locked) {
  g_screen_locked = locked;
}

}  // namespace testing
}  // namespace ui
