/*
 * Keeps which windows asked for session and for power notifications, and delivers them when a test
 * raises one. The Inject functions copy the registered windows under the lock and send after
 * releasing it, through SendToEach. Registrations outlive their windows, so windows that are gone
 * are skipped at delivery.
 */
#include "winsys/window/power_notifications.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "winsys/testing/power_notifications_testing.h"

namespace winsys {
namespace {

struct Registrations {
  std::mutex lock;
  // A set, so a window registered twice gets one message and one unregistration ends it.
  std::set<HWND> session_windows;
  // One entry per registration, not per window: a window registered twice has two handles and gets
  // each broadcast twice.
  std::map<HPOWERNOTIFY, HWND> power_windows;
  // Starts at 1 because a handle of value 0 would look like the null that means failure.
  uintptr_t next_power_handle = 1;
  bool session_lookup_fails = false;
};

Registrations& State() {
  static auto* state = new Registrations;
  return *state;
}

// Sends outside the lock, so that a window procedure may register or unregister.
size_t SendToEach(const std::vector<HWND>& windows, UINT message, WPARAM wparam, LPARAM lparam) {
  size_t reached = 0;
  for (HWND hwnd : windows) {
    // Asked again for each window, since the procedure of an earlier one may have destroyed it.
    if (!IsWindow(hwnd))
      continue;
    SendMessage(hwnd, message, wparam, lparam);
    ++reached;
  }
  return reached;
}

}  // namespace

bool WTSRegisterSessionNotification(HWND hwnd, DWORD flags) {
  if (!IsWindow(hwnd))
    return false;
  std::lock_guard guard(State().lock);
  State().session_windows.insert(hwnd);
  return true;
}

bool WTSUnRegisterSessionNotification(HWND hwnd) {
  std::lock_guard guard(State().lock);
  return State().session_windows.erase(hwnd) > 0;
}

HPOWERNOTIFY RegisterSuspendResumeNotification(HWND recipient, DWORD flags) {
  if (!IsWindow(recipient))
    return nullptr;
  std::lock_guard guard(State().lock);
  auto handle = reinterpret_cast<HPOWERNOTIFY>(State().next_power_handle++);
  State().power_windows[handle] = recipient;
  return handle;
}

bool UnregisterSuspendResumeNotification(HPOWERNOTIFY registration) {
  std::lock_guard guard(State().lock);
  return State().power_windows.erase(registration) > 0;
}

bool ProcessIdToSessionId(DWORD process_id, DWORD* session_id) {
  std::lock_guard guard(State().lock);
  // On failure `session_id` is left unwritten; otherwise the answer is the same for every process
  // id.
  if (State().session_lookup_fails)
    return false;
  *session_id = kModelSessionId;
  return true;
}

namespace testing {

size_t InjectSessionChange(WPARAM code, DWORD session_id) {
  std::vector<HWND> windows;
  {
    // The mutex is not recursive: a window procedure that registers or unregisters would block
    // forever if the messages were sent in this block.
    std::lock_guard guard(State().lock);
    windows.assign(State().session_windows.begin(), State().session_windows.end());
  }
  return SendToEach(windows, WM_WTSSESSION_CHANGE, code, static_cast<LPARAM>(session_id));
}

size_t InjectPowerBroadcast(WPARAM code) {
  std::vector<HWND> windows;
  {
    std::lock_guard guard(State().lock);
    for (const auto& [handle, hwnd] : State().power_windows)
      windows.push_back(hwnd);
  }
  return SendToEach(windows, WM_POWERBROADCAST, code, 0);
}

void SetSessionLookupFailsForTesting(bool fails) {
  std::lock_guard guard(State().lock);
  State().session_lookup_fails = fails;
}

}  // namespace testing
}  // namespace winsys
