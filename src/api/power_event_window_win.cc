// The power monitor's hidden session window: a message-only window of the platform that hears
// the user session's lock and unlock and the system's suspend and resume broadcasts, and turns
// each into the power monitor's event from a task of the main thread.
#include <string_view>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "src/api/power_events_object.h"
#include "winsys/kernel/process.h"
#include "winsys/window/power_notifications.h"
#include "winsys/window/window.h"

namespace brindlex {

struct PowerSessionWindow {
  PowerEventsObject* monitor = nullptr;
  winsys::HWND hwnd = nullptr;
  winsys::HPOWERNOTIFY power_registration = nullptr;
};

namespace {

constexpr char16_t kPowerEventWindowClass[] = u"Brindlex_PowerEventWindow";
constexpr std::string_view kSessionLookupFailedLog =
    "Could not tell the session of the process; taking it.";
static_assert(kSessionLookupFailedLog.size() == 53);

void PostPowerEvent(PowerEventsObject* monitor, std::string_view event) {
  // The monitor may go before the task runs; the weak pointer then drops the event.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&PowerEventsObject::EmitPowerEvent, monitor->GetWeakPtr(), event));
}

// Whether a session change names the session this process runs in. When the system cannot say
// which that is, every change is taken for ours: a missed lock is worse than a stray one.
bool IsOwnSession(winsys::LPARAM session) {
  winsys::DWORD own_session = 0;
  if (!winsys::ProcessIdToSessionId(winsys::GetCurrentProcessId(), &own_session)) {
    LOG(ERROR) << kSessionLookupFailedLog;
    return true;
  }
  return static_cast<winsys::DWORD>(session) == own_session;
}

void HandlePowerEventMessage(PowerEventsObject* monitor,
                             winsys::UINT message,
                             winsys::WPARAM wparam,
                             winsys::LPARAM lparam) {
  if (message == winsys::WM_WTSSESSION_CHANGE) {
    if (wparam != winsys::WTS_SESSION_LOCK && wparam != winsys::WTS_SESSION_UNLOCK)
      return;
    if (IsOwnSession(lparam))
      PostPowerEvent(monitor,
                     wparam == winsys::WTS_SESSION_LOCK ? kLockScreenEvent : kUnlockScreenEvent);
  } else if (message == winsys::WM_POWERBROADCAST) {
    if (wparam == winsys::PBT_APMRESUMEAUTOMATIC)
      PostPowerEvent(monitor, kResumeEvent);
    else if (wparam == winsys::PBT_APMSUSPEND)
      PostPowerEvent(monitor, kSuspendEvent);
  }
}

winsys::LRESULT PowerEventWindowProc(winsys::HWND hwnd,
                                     winsys::UINT message,
                                     winsys::WPARAM wparam,
                                     winsys::LPARAM lparam) {
  auto* window =
      reinterpret_cast<PowerSessionWindow*>(winsys::GetWindowLongPtr(hwnd, winsys::GWLP_USERDATA));
  if (window && window->monitor)
    HandlePowerEventMessage(window->monitor, message, wparam, lparam);
  return winsys::DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace

PowerSessionWindow* PowerSessionWindowInit(PowerEventsObject* object) {
  auto* window = new PowerSessionWindow{object};
  window->hwnd = winsys::CreateWindowEx(0, kPowerEventWindowClass, u"", 0, 0, 0, 0, 0,
                                        winsys::HWND_MESSAGE, &PowerEventWindowProc, window);
  CHECK(window->hwnd);
  winsys::WTSRegisterSessionNotification(window->hwnd, winsys::NOTIFY_FOR_THIS_SESSION);
  window->power_registration =
      winsys::RegisterSuspendResumeNotification(window->hwnd, winsys::DEVICE_NOTIFY_WINDOW_HANDLE);
  return window;
}

void PowerSessionWindowDestroy(PowerSessionWindow* window) {
  if (!window)
    return;
  winsys::UnregisterSuspendResumeNotification(window->power_registration);
  winsys::WTSUnRegisterSessionNotification(window->hwnd);
  winsys::SetWindowLongPtr(window->hwnd, winsys::GWLP_USERDATA, 0);
  winsys::DestroyWindow(window->hwnd);
  delete window;
}

}  // namespace brindlex
