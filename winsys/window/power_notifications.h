// The system's session and power notifications for windows: a window registered for them gets
// WM_WTSSESSION_CHANGE when a session is locked or unlocked and WM_POWERBROADCAST when the system
// suspends or resumes, and a process asks which login session it runs in.
//
// What the model answers: the process runs in session kModelSessionId (tests can make the lookup
// fail); a session change reaches every registered window with the session it concerns in the
// second parameter, whichever session that is, so the window itself tells its session's changes
// from another user's. Tests raise both kinds of notification through
// winsys/testing/power_notifications_testing.h.
//
// Threading: any thread; notifications run the window procedures on the thread that raises them.
#ifndef WINSYS_WINDOW_POWER_NOTIFICATIONS_H_
#define WINSYS_WINDOW_POWER_NOTIFICATIONS_H_

#include "winsys/win_types.h"
#include "winsys/window/window.h"

namespace winsys {

inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
static_assert(WM_POWERBROADCAST == 536 && WM_WTSSESSION_CHANGE == 689);

// WM_POWERBROADCAST codes.
inline constexpr WPARAM PBT_APMSUSPEND = 4;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 18;
// WM_WTSSESSION_CHANGE codes.
inline constexpr WPARAM WTS_SESSION_LOCK = 7;
inline constexpr WPARAM WTS_SESSION_UNLOCK = 8;

inline constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;

inline constexpr DWORD kModelSessionId = 1;

struct HPOWERNOTIFY__;
using HPOWERNOTIFY = HPOWERNOTIFY__*;

// False for a handle that names no window.
bool WTSRegisterSessionNotification(HWND hwnd, DWORD flags);
bool WTSUnRegisterSessionNotification(HWND hwnd);
// Null for a handle that names no window.
HPOWERNOTIFY RegisterSuspendResumeNotification(HWND recipient, DWORD flags);
bool UnregisterSuspendResumeNotification(HPOWERNOTIFY registration);
// The login session of the process `process_id`; false when the system cannot tell.
bool ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

}  // namespace winsys

#endif  // WINSYS_WINDOW_POWER_NOTIFICATIONS_H_
