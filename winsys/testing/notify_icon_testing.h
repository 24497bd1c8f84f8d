// Test hooks of the notification area (winsys/shell/notify_icon.h): read the icons the shell
// shows, send an icon the events of a user's mouse and balloon, and restart the shell.
//
// Threading: any thread. Events are posted to the icon's window on the calling thread's loop.
#ifndef WINSYS_TESTING_NOTIFY_ICON_TESTING_H_
#define WINSYS_TESTING_NOTIFY_ICON_TESTING_H_

#include <string>
#include <vector>

#include "winsys/shell/notify_icon.h"

namespace winsys::testing {

// What the shell shows of one icon.
struct NotifyIconRecord {
  HWND window = nullptr;
  UINT id = 0;
  bool has_guid = false;
  GUID guid = {};
  UINT callback_message = 0;
  HICON icon = nullptr;
  std::u16string tip;
  std::u16string info_title;
  std::u16string info;
  DWORD info_flags = 0;
  HICON balloon_icon = nullptr;
  bool focused = false;
  RECT rect = {};
};

// The icons present, in the order added.
std::vector<NotifyIconRecord> NotifyIcons();

// The user acts on the icon (window, id): `event` is a mouse message (WM_LBUTTONDOWN, ...) or a
// balloon event (NIN_BALLOONSHOW, ...), posted as the icon's callback message. False for an icon
// that is not there.
bool SendNotifyIconEvent(HWND window, UINT id, UINT event);

// The shell restarts: the area empties and each window that had an icon gets "TaskbarCreated".
void RestartShell();

}  // namespace winsys::testing

#endif  // WINSYS_TESTING_NOTIFY_ICON_TESTING_H_
