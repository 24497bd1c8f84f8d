// How long the user has left the machine alone, and whether the screen is locked.
//
// The model keeps what the system would report: the user is active (idle time 0) and the screen
// unlocked until tests say otherwise (engine/ui/testing/idle_test_api.h).
//
// Threading: the UI thread.
#ifndef ENGINE_UI_IDLE_H_
#define ENGINE_UI_IDLE_H_

#include <cstdint>

namespace ui {

// The system's values, in this order.
enum class IdleState : int32_t { kActive = 0, kIdle = 1, kLocked = 2, kUnknown = 3 };

// Locked while the screen is locked; otherwise idle once the user has left the machine alone for
// `idle_threshold` seconds or more, active before.
IdleState CalculateIdleState(int idle_threshold);
// Seconds since the user's last input.
int CalculateIdleTime();
bool CheckIdleStateIsLocked();

}  // namespace ui

#endif  // ENGINE_UI_IDLE_H_
