/*
 * Keeps one process-wide list of notification icons behind a single lock. Shell_NotifyIcon finds
 * the record its caller names, then adds, changes, removes or focuses it, and recomputes the
 * rectangles whenever the list changes length. The rectangle query and the test hooks read the
 * same list. Messages to windows are posted only after the lock is released.
 */
#include "winsys/shell/notify_icon.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/base/lock.h"
#include "winsys/testing/notify_icon_testing.h"

namespace winsys {
namespace {

using testing::NotifyIconRecord;

// The order of `icons` is the order of addition, which PlaceIcons turns into screen positions.
struct NotificationArea {
  base::Lock lock;
  std::vector<NotifyIconRecord> icons;
};

// Allocated once and never destroyed, so threads still running at process exit can use it.
NotificationArea& Area() {
  static NotificationArea* const area = new NotificationArea;
  return *area;
}

// N is deduced from the array, so a field filled to the end without a terminator is read up to its
// size and no further.
template <size_t N>
std::u16string TextOf(const char16_t (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length])
    ++length;
  return std::u16string(field, length);
}

// The GUID counts only if the icon was added with one. A lookup by window and id also finds icons
// that have a GUID, which SendNotifyIconEvent relies on.
bool Matches(const NotifyIconRecord& icon, bool by_guid, const GUID& guid, HWND window, UINT id) {
  if (by_guid)
    return icon.has_guid && icon.guid == guid;
  return icon.window == window && icon.id == id;
}

// The area's icon that `data` names; null when none. The area's lock is held.
NotifyIconRecord* FindIcon(bool by_guid, const GUID& guid, HWND window, UINT id) {
  // The pointer returned refers into the vector, so it holds only until an icon is added or erased
  // and only while the lock is held.
  for (NotifyIconRecord& icon : Area().icons) {
    if (Matches(icon, by_guid, guid, window, id))
      return &icon;
  }
  return nullptr;
}

// Copies just the fields whose flag is set, so NIM_MODIFY with NIF_TIP alone changes the tip and
// keeps the image, message and balloon. NIM_ADD uses it on a fresh record, where fields without a
// flag keep their defaults.
void Apply(const NOTIFYICONDATAW& data, NotifyIconRecord* icon) {
  if (data.uFlags & NIF_MESSAGE)
    icon->callback_message = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON)
    icon->icon = data.hIcon;
  if (data.uFlags & NIF_TIP)
    icon->tip = TextOf(data.szTip);
  if (data.uFlags & NIF_INFO) {
    icon->info_title = TextOf(data.szInfoTitle);
    icon->info = TextOf(data.szInfo);
    icon->info_flags = data.dwInfoFlags;
    icon->balloon_icon = data.hBalloonIcon;
  }
}

// Each icon's place in the area follows the order of addition.
void PlaceIcons() {
  int32_t slot = 0;
  for (NotifyIconRecord& icon : Area().icons) {
    // Three icons get left edges 1800, 1776 and 1752. When the first is deleted the other two move
    // to 1800 and 1776, so this has to run after every addition and removal, under the lock.
    const int32_t left = kFirstIconLeft - 24 * slot++;
    icon.rect = {left, kIconTop, left + 16, kIconTop + 16};
  }
}

}  // namespace

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATAW* data) {
  // The size is checked before any other field of the record is used.
  if (!data || data->cbSize != kNotifyIconDataSize)
    return false;
  const bool by_guid = (data->uFlags & NIF_GUID) != 0;
  base::AutoLock hold(Area().lock);
  NotifyIconRecord* icon = FindIcon(by_guid, data->guidItem, data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      // Here a found icon is the failure: adding never overwrites an existing one.
      if (icon || !IsWindow(data->hWnd))
        return false;
      NotifyIconRecord added;
      added.window = data->hWnd;
      added.id = data->uID;
      added.has_guid = by_guid;
      added.guid = data->guidItem;
      Apply(*data, &added);
      Area().icons.push_back(std::move(added));
      PlaceIcons();
      return true;
    }
    case NIM_MODIFY:
      if (!icon)
        return false;
      Apply(*data, icon);
      return true;
    case NIM_DELETE:
      if (!icon)
        return false;
      // The pointer's distance from the start of the vector is the index to erase; `icon` must not
      // be used afterwards.
      Area().icons.erase(Area().icons.begin() + (icon - Area().icons.data()));
      PlaceIcons();
      return true;
    case NIM_SETFOCUS:
      if (!icon)
        return false;
      for (NotifyIconRecord& other : Area().icons)
        other.focused = &other == icon;
      return true;
    default:
      return false;
  }
}

HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* rect) {
  if (!identifier || !rect || identifier->cbSize != kNotifyIconIdentifierSize)
    return E_INVALIDARG;
  // This record has no flags field, so a GUID other than the default value is what selects the
  // lookup by GUID.
  const bool by_guid = identifier->guidItem != GUID{};
  base::AutoLock hold(Area().lock);
  const NotifyIconRecord* icon =
      FindIcon(by_guid, identifier->guidItem, identifier->hWnd, identifier->uID);
  if (!icon)
    return E_FAIL;
  *rect = icon->rect;
  return S_OK;
}

namespace testing {

// Returns a copy, which stays valid when the area changes later.
std::vector<NotifyIconRecord> NotifyIcons() {
  base::AutoLock hold(Area().lock);
  return Area().icons;
}

bool SendNotifyIconEvent(HWND window, UINT id, UINT event) {
  UINT callback_message = 0;
  {
    base::AutoLock hold(Area().lock);
    const NotifyIconRecord* icon = FindIcon(false, GUID{}, window, id);
    if (!icon)
      return false;
    // Copied out so that the record is not touched once the lock is gone.
    callback_message = icon->callback_message;
  }
  return PostMessage(window, callback_message, id, event);
}

void RestartShell() {
  // A set, so a window with several icons gets the message once.
  std::set<HWND> windows;
  {
    base::AutoLock hold(Area().lock);
    for (const NotifyIconRecord& icon : Area().icons)
      windows.insert(icon.window);
    // Cleared before the messages go out, so a window that adds its icon again on hearing them
    // finds an empty area and NIM_ADD succeeds.
    Area().icons.clear();
  }
  const UINT taskbar_created = RegisterWindowMessage(u"TaskbarCreated");
  for (HWND window : windows)
    PostMessage(window, taskbar_created, 0, 0);
}

}  // namespace testing
}  // namespace winsys
