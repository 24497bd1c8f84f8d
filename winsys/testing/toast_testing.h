// Test hooks of the toast model (winsys/winrt/toast_notifications.h): read the toasts the
// system showed, and act on them as the user and the system would. Each action raises the toast's
// event on a thread of its own, as the system's threads do, and returns once the handlers have
// heard it.
//
// Threading: any thread.
#ifndef WINSYS_TESTING_TOAST_TESTING_H_
#define WINSYS_TESTING_TOAST_TESTING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "winsys/com/hresult.h"
#include "winsys/winrt/toast_notifications.h"

namespace winsys::testing {

enum class ToastState {
  kShown,      // on the screen
  kHidden,     // taken off by its application
  kDismissed,  // dismissed by the user or timed out
  kActivated,  // clicked (the system takes an activated toast off the screen)
  kFailed,
};

struct ToastRecord {
  // Numbered 1, 2, ... in the order shown, never reused.
  uint64_t id = 0;
  std::u16string application_id;
  std::u16string group;
  std::u16string tag;
  std::u16string xml;
  ToastState state = ToastState::kShown;
  // Still in the application's notification history.
  bool in_history = false;
};

// Every toast shown, in the order shown.
std::vector<ToastRecord> Toasts();

// The user clicks the toast (`arguments` empty), presses one of its action buttons (the action's
// arguments) or sends a reply from one of its text inputs. False for a toast that is not on the
// screen.
bool ActivateToast(uint64_t id, const ToastActivatedArgs& args);
// The user dismisses it, or it times out.
bool DismissToast(uint64_t id, ToastDismissalReason reason);
// The system fails to show it with `error`.
bool FailToast(uint64_t id, HRESULT error);

// While set, the toast classes cannot be activated (a system without toasts).
void SetToastPlatformUnavailable(bool unavailable);

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_TOAST_TESTING_H_
