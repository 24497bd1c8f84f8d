// Test hooks of the session and power notifications: raise them as the system would, and make
// the process's session lookup fail.
//
// Threading: any thread; the window procedures run on the calling thread, inside the call.
#ifndef WINSYS_TESTING_POWER_NOTIFICATIONS_TESTING_H_
#define WINSYS_TESTING_POWER_NOTIFICATIONS_TESTING_H_

#include <cstddef>

#include "winsys/window/power_notifications.h"

namespace winsys::testing {

// WM_WTSSESSION_CHANGE (`code`, session `session_id`) to every window registered for session
// notifications; answers how many windows it reached.
size_t InjectSessionChange(WPARAM code, DWORD session_id);
// WM_POWERBROADCAST (`code`) to every window registered for suspend and resume; answers how many
// windows it reached.
size_t InjectPowerBroadcast(WPARAM code);
void SetSessionLookupFailsForTesting(bool fails);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_POWER_NOTIFICATIONS_TESTING_H_
