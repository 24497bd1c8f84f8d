/*
 * Models the window system in memory: windows, z-order, icons, brushes, menus, hooks, taskbar
 * entries and test overrides live in one WindowSystem behind a recursive lock. A call on a window
 * looks its record up by handle and changes nothing when the handle names none. Calls that move,
 * size or show a window take a snapshot, apply the change, compare, and then send WM_MOVE and
 * WM_SIZE. A message starts at the window's newest subclass and reaches older ones, then the
 * procedure, as each passes it on; mouse hooks chain alike. The testing functions raise events and
 * read or override the state.
 */
#include "winsys/window/window.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/dwm.h"
#include "winsys/window/system_metrics.h"
#include "winsys/window/taskbar_list.h"

namespace winsys {

namespace {

struct MenuItem {
  UINT command = 0;
  UINT state = MF_ENABLED;
};

// Everything the model knows of one window. The record is created by CreateWindowEx and erased by
// DestroyWindow or a reset; a pointer to it must not be kept past either, nor used without the
// lock.
struct WindowRecord {
  std::u16string class_name;
  std::u16string title;
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect;
  // Where the window goes back to when it leaves the minimized or maximized state. It follows
  // `rect` while the window is in neither state.
  RECT normal_rect;
  HWND owner = nullptr;
  // Under HWND_MESSAGE: never shown, in no z-order, found by no search, reached by handle only.
  bool message_only = false;
  WNDPROC procedure = nullptr;
  LONG_PTR user_data = 0;
  HMENU system_menu = nullptr;
  std::vector<MenuItem> system_menu_items;
  bool flashing = false;
  // A window minimized from the maximized state returns to it on SW_RESTORE.
  bool restore_to_maximized = false;
  DWORD display_affinity = WDA_NONE;
  COLORREF layered_key = 0;
  uint8_t layered_alpha = 255;
  DWORD layered_flags = 0;
  // Set by the first SetLayeredWindowAttributes; until then GetLayeredWindowAttributes fails
  // instead of answering the defaults above.
  bool layered_set = false;
  HICON small_icon = nullptr;
  HICON big_icon = nullptr;
  int invalidate_count = 0;
  // Attribute number to its 32-bit value, with entries just for attributes that were set, so
  // reading another one is an error.
  std::map<DWORD, uint32_t> dwm_attributes;
  std::vector<testing::SetWindowPosCall> set_window_pos_calls;
  // Shell state of the window's taskbar entry.
  bool tab_deleted = false;
  testing::TaskbarProgress progress;
  // Empty optional means no overlay icon; an overlay whose description is an empty string is still
  // an overlay.
  std::optional<std::u16string> overlay_description;
  std::vector<THUMBBUTTON> thumbnail_buttons;
  std::optional<RECT> thumbnail_clip;
  std::u16string thumbnail_tooltip;
  std::u16string app_user_model_id;
  WindowRelaunchDetails relaunch;
  // Oldest first.
  struct Subclass {
    SUBCLASSPROC proc = nullptr;
    UINT_PTR id = 0;
    DWORD_PTR reference = 0;
  };
  std::vector<Subclass> subclasses;
};

struct IconRecord {
  int32_t width = 0;
  int32_t height = 0;
  // The colour bitmap of an icon made from pixels (width × height × 4 bytes); empty for one made
  // by CreateIcon alone.
  std::vector<uint8_t> bgra;
};

// The whole shared state. The lock is recursive because functions that hold it call others that
// take it again, as DwmSetWindowAttribute does with GetSystemBuildNumber.
struct WindowSystem {
  std::recursive_mutex lock;
  // One counter serves windows, menus, icons and brushes, so a value names at most one object of
  // whatever kind.
  uintptr_t next_handle = 0x1000;
  std::map<HWND, WindowRecord> windows;
  // Top-level windows, top of the z-order first.
  std::vector<HWND> z_order;
  // Keyed by class name, so all windows of a class share one background brush, and it stays when
  // the last of them is destroyed.
  std::map<std::u16string, uintptr_t> class_brushes;
  // Leads from a menu handle back to its window, whose record holds the items.
  std::map<HMENU, HWND> system_menus;
  std::map<HICON, IconRecord> icons;
  std::map<HBRUSH, COLORREF> brushes;
  std::map<std::u16string, UINT> registered_messages;
  UINT next_registered_message = kFirstRegisteredMessage;
  HWND active = nullptr;
  HWND foreground = nullptr;
  // Overrides for tests.
  std::optional<uint32_t> build_number;
  // An entry here wins over the built-in answer for the same index; the colours and parameters
  // below work alike.
  std::map<int, int> metrics;
  std::map<int, COLORREF> sys_colors;
  std::optional<uint32_t> caret_blink_time;
  std::map<uint32_t, uint32_t> parameters;
  bool dwm_fails = false;
  bool taskbar_available = true;
  // Low-level mouse hooks, oldest first.
  std::vector<std::pair<HHOOK, HOOKPROC>> mouse_hooks;
  uintptr_t next_hook = 0x100;
};

// The subclass procedures and the hooks that run on this thread now, innermost last: where
// DefSubclassProc and CallNextHookEx go on from.
struct RunningSubclass {
  HWND hwnd;
  // Position in the window's list of subclasses. Passing a message on runs the entry just below
  // it, so the number also says how many older subclasses remain.
  size_t index;
};
// Kept per thread because two threads may be inside different procedures at once, each with its
// own place in the chain.
thread_local std::vector<RunningSubclass> running_subclasses;
thread_local std::vector<size_t> running_hooks;

// Created on first use and not destroyed, so calls made while the process shuts down still find
// it.
WindowSystem& System() {
  static WindowSystem* system = new WindowSystem;
  return *system;
}

using Guard = std::lock_guard<std::recursive_mutex>;

// The caller holds the lock, since the counter is read and advanced without further protection.
template <typename Handle>
Handle NewHandle(WindowSystem& system) {
  return reinterpret_cast<Handle>(system.next_handle++);
}

// The caller must hold the lock for as long as it uses the pointer. Adding other windows leaves
// the pointer valid, as map entries do not move; erasing this window ends it.
WindowRecord* Find(HWND hwnd) {
  auto& windows = System().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : &it->second;
}

// Differences are taken in 64 bits and clamped here: a rectangle from -2147483648 to 2147483647 is
// 4294967295 wide, which becomes 2147483647 instead of wrapping to -1.
int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
int32_t RectWidth(const RECT& rect) {
  return Saturate(int64_t{rect.right} - rect.left);
}
int32_t RectHeight(const RECT& rect) {
  return Saturate(int64_t{rect.bottom} - rect.top);
}

// Edges saturate at the 32-bit limits, as the system's rectangles do.
int32_t EdgeAt(int32_t origin, int32_t extent) {
  // A negative extent counts as 0, so an edge does not fall before its origin: origin 100 with
  // extent -5 gives 100. Origin 2147483000 with extent 1000 gives 2147483647.
  int64_t edge = int64_t{origin} + std::max(0, extent);
  return static_cast<int32_t>(std::min<int64_t>(edge, std::numeric_limits<int32_t>::max()));
}

// Windows that pass this test get a place in the z-order, may have a taskbar tab and accept a
// display affinity.
bool IsTopLevel(const WindowRecord& record) {
  return (record.style & WS_CHILD) == 0 && !record.message_only;
}

// The frame the model draws around the client area, for a style.
RECT FrameInsets(DWORD style) {
  int32_t border = 0;
  if (style & WS_THICKFRAME)
    border = kSizingBorderThickness;
  else if ((style & WS_CAPTION) == WS_CAPTION)
    border = kFixedBorderThickness;
  // WS_CAPTION is made of two bits, so the style must hold both; a plain non-zero test would also
  // match a window that has a border but no title bar.
  int32_t caption = (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  return RECT{border, border + caption, border, border};
}

void RemoveFromZOrder(HWND hwnd) {
  std::erase(System().z_order, hwnd);
}

// Topmost windows stay above the others.
void InsertInZOrder(HWND hwnd, HWND insert_after) {
  auto& z = System().z_order;
  // Taken out first so that the window is listed once, and before any iterator is made, because
  // erasing from the vector would invalidate them.
  RemoveFromZOrder(hwnd);
  WindowRecord* record = Find(hwnd);
  bool topmost = record && (record->ex_style & WS_EX_TOPMOST);
  // The first window that is not topmost marks the end of the topmost group. With topmost A and B
  // above plain C and D, a plain window asked to the top lands between B and C.
  auto first_plain = std::find_if(z.begin(), z.end(), [](HWND other) {
    WindowRecord* other_record = Find(other);
    return !other_record || !(other_record->ex_style & WS_EX_TOPMOST);
  });
  if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
    z.insert(topmost ? z.begin() : first_plain, hwnd);
    return;
  }
  if (insert_after == HWND_BOTTOM) {
    z.push_back(hwnd);
    return;
  }
  auto after = std::find(z.begin(), z.end(), insert_after);
  // The window to go behind may have no place in the z-order, as a child or message-only window
  // has none; the request is then treated like HWND_TOP.
  if (after == z.end()) {
    z.insert(topmost ? z.begin() : first_plain, hwnd);
    return;
  }
  z.insert(after + 1, hwnd);
}

std::vector<MenuItem> DefaultSystemMenu() {
  return {{SC_RESTORE}, {SC_MOVE}, {SC_SIZE}, {SC_MINIMIZE}, {SC_MAXIMIZE}, {SC_CLOSE}};
}

// Null when the handle is no system menu, its window is gone or the command is not in the menu.
// The pointer goes into the record's vector, so it ends when GetSystemMenu restores the default
// items.
MenuItem* FindMenuItem(HMENU menu, UINT item) {
  auto& menus = System().system_menus;
  auto it = menus.find(menu);
  if (it == menus.end())
    return nullptr;
  WindowRecord* record = Find(it->second);
  if (!record)
    return nullptr;
  for (MenuItem& entry : record->system_menu_items) {
    if (entry.command == item)
      return &entry;
  }
  return nullptr;
}

// Applies a show command to the record's state bits; answers whether it activates.
bool ApplyShowCommand(HWND hwnd, WindowRecord& record, int command) {
  DWORD state_bits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;
  // Goes back to the saved rectangle, but just from the minimized or maximized state; in the
  // normal state `rect` is already current. It has to run before the state bits are cleared, since
  // it reads them.
  auto leave_maximized_or_minimized = [&] {
    if (record.style & (WS_MINIMIZE | WS_MAXIMIZE))
      record.rect = record.normal_rect;
  };
  switch (command) {
    case SW_HIDE:
      record.style &= ~WS_VISIBLE;
      return false;
    case SW_RESTORE:
      // A window that was maximized before it was minimized becomes maximized again, and
      // `normal_rect` stays as it was for a later restore.
      if ((record.style & WS_MINIMIZE) && record.restore_to_maximized) {
        record.style = (record.style & ~WS_MINIMIZE) | WS_MAXIMIZE | WS_VISIBLE;
        return true;
      }
      leave_maximized_or_minimized();
      record.style = (record.style & ~state_bits) | WS_VISIBLE;
      return true;
    case SW_SHOWNORMAL:
      leave_maximized_or_minimized();
      record.style = (record.style & ~state_bits) | WS_VISIBLE;
      return true;
    case SW_SHOWNOACTIVATE:
      leave_maximized_or_minimized();
      record.style = (record.style & ~state_bits) | WS_VISIBLE;
      return false;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      // Remembered on the way into the minimized state and not again while in it: the first
      // minimize clears WS_MAXIMIZE, so a second one would record false and lose the maximized
      // state.
      if (!(record.style & WS_MINIMIZE))
        record.restore_to_maximized = record.style & WS_MAXIMIZE;
      // From the maximized state `normal_rect` already holds the right rectangle and must not be
      // overwritten.
      if (!(record.style & (WS_MINIMIZE | WS_MAXIMIZE)))
        record.normal_rect = record.rect;
      record.style = (record.style & ~WS_MAXIMIZE) | WS_MINIMIZE | WS_VISIBLE;
      // Three commands minimize, and of these SW_SHOWMINIMIZED alone asks for activation.
      return command == SW_SHOWMINIMIZED;
    case SW_SHOWMAXIMIZED:
      if (!(record.style & (WS_MINIMIZE | WS_MAXIMIZE)))
        record.normal_rect = record.rect;
      // The model changes the state bit and leaves `rect` alone; it does not grow the window to
      // the screen.
      record.style = (record.style & ~WS_MINIMIZE) | WS_MAXIMIZE | WS_VISIBLE;
      return true;
    case SW_SHOW:
      // Makes the window visible in whatever state it has, so a minimized window stays minimized,
      // unlike with SW_SHOWNORMAL.
      record.style |= WS_VISIBLE;
      return true;
    case SW_SHOWNA:
      record.style |= WS_VISIBLE;
      return false;
    default:
      return false;
  }
}

// What a change did to a window, for the messages that tell it.
struct Change {
  bool moved = false;
  bool resized = false;
  WPARAM size_kind = SIZE_RESTORED;
  int32_t client_width = 0;
  int32_t client_height = 0;
};

// The part of a record that Compare needs from before a change: the rectangle and the minimized
// and maximized bits. Visibility is left out, so showing or hiding alone sends no WM_SIZE.
struct Snapshot {
  RECT rect;
  DWORD state_bits = 0;
};

Snapshot Take(const WindowRecord& record) {
  return Snapshot{record.rect, record.style & (WS_MINIMIZE | WS_MAXIMIZE)};
}

Change Compare(const Snapshot& before, const WindowRecord& record) {
  Change change;
  // Just the top-left corner counts as a move. Going from {10, 10, 110, 60} to {10, 10, 210, 60}
  // is a resize and sends WM_SIZE without WM_MOVE.
  change.moved = before.rect.left != record.rect.left || before.rect.top != record.rect.top;
  bool size_changed = RectWidth(before.rect) != RectWidth(record.rect) ||
                      RectHeight(before.rect) != RectHeight(record.rect);
  DWORD state_bits = record.style & (WS_MINIMIZE | WS_MAXIMIZE);
  // A change of state counts as a resize even at an equal rectangle, which is the usual case here
  // because minimizing and maximizing keep `rect`.
  change.resized = size_changed || state_bits != before.state_bits;
  change.size_kind = (state_bits & WS_MINIMIZE)   ? SIZE_MINIMIZED
                     : (state_bits & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                  : SIZE_RESTORED;
  RECT insets = FrameInsets(record.style);
  // Client size is the outer size less the frame, computed in 64 bits and held at 0 for a window
  // smaller than its own frame.
  change.client_width =
      std::max(0, Saturate(int64_t{RectWidth(record.rect)} - insets.left - insets.right));
  change.client_height =
      std::max(0, Saturate(int64_t{RectHeight(record.rect)} - insets.top - insets.bottom));
  return change;
}

// Outside the lock.
void SendChangeMessages(HWND hwnd, const Change& change) {
  // The move is told before the size. If the procedure destroys the window on WM_MOVE, the second
  // SendMessage finds no record and does nothing.
  if (change.moved)
    SendMessage(hwnd, WM_MOVE, 0, 0);
  if (change.resized)
    SendMessage(hwnd, WM_SIZE, change.size_kind,
                MAKELPARAM(change.client_width, change.client_height));
}

}  // namespace

// Registers a window and gives back its handle; it sends no message and activates nothing, and the
// window is visible just when `style` says so. `create_param` goes straight to the window's user
// data. HWND_MESSAGE as the owner makes a message-only window with no owner.
HWND CreateWindowEx(DWORD ex_style,
                    std::u16string_view class_name,
                    std::u16string_view title,
                    DWORD style,
                    int32_t x,
                    int32_t y,
                    int32_t width,
                    int32_t height,
                    HWND owner,
                    WNDPROC procedure,
                    void* create_param) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  const bool message_only = owner == HWND_MESSAGE;
  if (message_only)
    owner = nullptr;
  // An owner that names no window fails the call before a handle or record is made.
  if (owner && !Find(owner))
    return nullptr;
  HWND hwnd = NewHandle<HWND>(system);
  WindowRecord& record = system.windows[hwnd];
  record.message_only = message_only;
  record.class_name = class_name;
  record.title = title;
  record.style = style;
  record.ex_style = ex_style;
  // Right and bottom are edges, not sizes: x 50 with width 200 gives a right edge of 250.
  record.rect = RECT{x, y, EdgeAt(x, width), EdgeAt(y, height)};
  record.normal_rect = record.rect;
  record.owner = owner;
  record.procedure = procedure;
  record.user_data = reinterpret_cast<LONG_PTR>(create_param);
  record.system_menu = NewHandle<HMENU>(system);
  record.system_menu_items = DefaultSystemMenu();
  system.system_menus[record.system_menu] = hwnd;
  // After the style and `message_only` are stored, since IsTopLevel reads both, and InsertInZOrder
  // reads the topmost bit from the record.
  if (IsTopLevel(record))
    InsertInZOrder(hwnd, HWND_TOP);
  return hwnd;
}

bool DestroyWindow(HWND hwnd) {
  WindowSystem& system = System();
  {
    Guard guard(system.lock);
    if (!Find(hwnd))
      return false;
  }
  // Both messages go out while the record still exists, so the procedure can use its handle and
  // read its user data during them.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  Guard guard(system.lock);
  // Looked up again because the procedure may have destroyed the window while it handled the
  // messages; the earlier check no longer holds. The window is then gone as asked, so the answer
  // is true.
  WindowRecord* record = Find(hwnd);
  if (!record)
    return true;
  system.system_menus.erase(record->system_menu);
  system.windows.erase(hwnd);
  RemoveFromZOrder(hwnd);
  // Windows owned by this one live on without an owner, so that GW_OWNER does not give a handle
  // that names nothing.
  for (auto& [other, other_record] : system.windows) {
    if (other_record.owner == hwnd)
      other_record.owner = nullptr;
  }
  if (system.active == hwnd)
    system.active = nullptr;
  if (system.foreground == hwnd)
    system.foreground = nullptr;
  return true;
}

bool IsWindow(HWND hwnd) {
  Guard guard(System().lock);
  return Find(hwnd) != nullptr;
}

// A 0 may be a real value, an index the model does not know or a handle that names no window; the
// caller cannot tell them apart.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return 0;
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG_PTR>(record->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(record->ex_style);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(record->owner);
    case GWLP_USERDATA:
      return record->user_data;
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWL_STYLE:
      previous = static_cast<LONG_PTR>(record->style);
      // Stored as given: no message is sent, and the z-order is not touched. The frame is worked
      // out from the style at each query, so the client size follows at once.
      record->style = static_cast<DWORD>(value);
      break;
    case GWL_EXSTYLE:
      previous = static_cast<LONG_PTR>(record->ex_style);
      record->ex_style = static_cast<DWORD>(value);
      break;
    case GWLP_HWNDPARENT: {
      previous = reinterpret_cast<LONG_PTR>(record->owner);
      HWND owner = reinterpret_cast<HWND>(value);
      // A window cannot own itself, and a handle that names no window clears the owner.
      record->owner = owner != hwnd && Find(owner) ? owner : nullptr;
      break;
    }
    case GWLP_USERDATA:
      previous = record->user_data;
      record->user_data = value;
      break;
    default:
      break;
  }
  return previous;
}

uintptr_t GetClassLongPtr(HWND hwnd, int index) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  WindowRecord* record = Find(hwnd);
  if (!record || index != GCLP_HBRBACKGROUND)
    return 0;
  auto it = system.class_brushes.find(record->class_name);
  return it == system.class_brushes.end() ? 0 : it->second;
}

uintptr_t SetClassLongPtr(HWND hwnd, int index, uintptr_t value) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  WindowRecord* record = Find(hwnd);
  if (!record || index != GCLP_HBRBACKGROUND)
    return 0;
  // Creates the class's slot with 0 when it is not there yet, so the first call for a class
  // answers 0 as the previous brush.
  uintptr_t& slot = system.class_brushes[record->class_name];
  return std::exchange(slot, value);
}

std::u16string GetClassName(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->class_name : std::u16string();
}

bool SetWindowText(HWND hwnd, std::u16string_view text) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return false;
  record->title = text;
  return true;
}

std::u16string GetWindowText(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->title : std::u16string();
}

namespace {

void ApplyWindowPos(WindowSystem& system,
                    HWND hwnd,
                    WindowRecord& record_ref,
                    HWND insert_after,
                    int32_t x,
                    int32_t y,
                    int32_t width,
                    int32_t height,
                    UINT flags) {
  WindowRecord* record = &record_ref;
  // Recorded as asked, before any flag is applied, so tests see the exact arguments even when they
  // change nothing.
  record->set_window_pos_calls.push_back({insert_after, x, y, width, height, flags});
  // Moving keeps the size, so the old width and height are read before the rectangle is replaced.
  // {10, 10, 110, 60} moved to 50, 20 becomes {50, 20, 150, 70}.
  if (!(flags & SWP_NOMOVE)) {
    int32_t w = RectWidth(record->rect);
    int32_t h = RectHeight(record->rect);
    record->rect = RECT{x, y, EdgeAt(x, w), EdgeAt(y, h)};
  }
  // Comes after the move because the edges are measured from the new top-left corner: the
  // rectangle above with size 200 × 100 ends as {50, 20, 250, 120}.
  if (!(flags & SWP_NOSIZE)) {
    record->rect.right = EdgeAt(record->rect.left, width);
    record->rect.bottom = EdgeAt(record->rect.top, height);
  }
  // A change made while the window is minimized or maximized must not replace the rectangle it
  // returns to.
  if (!(record->style & (WS_MINIMIZE | WS_MAXIMIZE)))
    record->normal_rect = record->rect;
  // The topmost bit is changed before the insertion, because InsertInZOrder chooses the window's
  // group by it.
  if (!(flags & SWP_NOZORDER) && IsTopLevel(*record)) {
    if (insert_after == HWND_TOPMOST)
      record->ex_style |= WS_EX_TOPMOST;
    else if (insert_after == HWND_NOTOPMOST)
      record->ex_style &= ~WS_EX_TOPMOST;
    // An unknown handle to go behind leaves the order as it is.
    if (insert_after == HWND_TOP || insert_after == HWND_BOTTOM || insert_after == HWND_TOPMOST ||
        insert_after == HWND_NOTOPMOST || Find(insert_after))
      InsertInZOrder(hwnd, insert_after);
  }
  if (flags & SWP_SHOWWINDOW)
    record->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW)
    record->style &= ~WS_VISIBLE;
  // Activation comes just with SWP_SHOWWINDOW here; a plain move or resize leaves the active
  // window alone.
  if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE))
    system.active = hwnd;
}

}  // namespace

bool SetWindowPos(HWND hwnd,
                  HWND insert_after,
                  int32_t x,
                  int32_t y,
                  int32_t width,
                  int32_t height,
                  UINT flags) {
  Change change;
  {
    WindowSystem& system = System();
    Guard guard(system.lock);
    WindowRecord* record = Find(hwnd);
    if (!record)
      return false;
    Snapshot before = Take(*record);
    ApplyWindowPos(system, hwnd, *record, insert_after, x, y, width, height, flags);
    change = Compare(before, *record);
  }
  // Sent after the change is complete, so a procedure that asks for the rectangle sees the new
  // one.
  SendChangeMessages(hwnd, change);
  return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !rect)
    return false;
  *rect = record->rect;
  return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !rect)
    return false;
  // The answer has its origin at 0, 0 and the size of the window without its frame; ScreenToClient
  // uses the same insets to place that origin on the screen.
  RECT insets = FrameInsets(record->style);
  int32_t width = Saturate(int64_t{RectWidth(record->rect)} - insets.left - insets.right);
  int32_t height = Saturate(int64_t{RectHeight(record->rect)} - insets.top - insets.bottom);
  *rect = RECT{0, 0, std::max(0, width), std::max(0, height)};
  return true;
}

bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD ex_style) {
  if (!rect)
    return false;
  // The reverse of GetClientRect: a window created with the adjusted rectangle and the same style
  // has the client size that was passed in. The menu flag and the extended style do not affect the
  // result.
  RECT insets = FrameInsets(style);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return true;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return nullptr;
  // Answered before the z-order is searched, so it also works for child windows, which have no
  // place in it.
  if (relation == GW_OWNER)
    return record->owner;
  auto& z = system.z_order;
  auto it = std::find(z.begin(), z.end(), hwnd);
  if (it == z.end())
    return nullptr;
  // The list runs from the top down, so the previous window is the one above and the next the one
  // below; null at either end.
  if (relation == GW_HWNDPREV)
    return it == z.begin() ? nullptr : *(it - 1);
  if (relation == GW_HWNDNEXT)
    return it + 1 == z.end() ? nullptr : *(it + 1);
  return nullptr;
}

HWND FindWindow(std::u16string_view class_name, const std::u16string* title) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  // From the top of the z-order, so of several matches the highest wins. A null title matches any
  // title, while an empty one matches windows without a title.
  for (HWND hwnd : system.z_order) {
    WindowRecord* record = Find(hwnd);
    if (record && record->class_name == class_name && (!title || record->title == *title))
      return hwnd;
  }
  return nullptr;
}

bool ShowWindow(HWND hwnd, int command) {
  bool was_visible = false;
  Change change;
  {
    WindowSystem& system = System();
    Guard guard(system.lock);
    WindowRecord* record = Find(hwnd);
    if (!record)
      return false;
    // Read before the command is applied: the result tells whether the window was visible, not
    // whether the call succeeded. Hiding a visible window answers true and showing it again
    // answers false.
    was_visible = record->style & WS_VISIBLE;
    Snapshot before = Take(*record);
    // ApplyShowCommand stands first so that it runs for every window; the extended style then just
    // decides whether the activation it asks for takes place.
    if (ApplyShowCommand(hwnd, *record, command) && !(record->ex_style & WS_EX_NOACTIVATE))
      system.active = system.foreground = hwnd;
    if (command == SW_HIDE && system.active == hwnd)
      system.active = nullptr;
    change = Compare(before, *record);
  }
  SendChangeMessages(hwnd, change);
  return was_visible;
}

bool IsWindowVisible(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record && (record->style & WS_VISIBLE);
}

bool IsIconic(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record && (record->style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record && (record->style & WS_MAXIMIZE);
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !placement)
    return false;
  placement->flags = 0;
  // Hidden is tested first: a hidden window that is also maximized reports SW_HIDE. Minimized
  // comes next.
  if (!(record->style & WS_VISIBLE))
    placement->showCmd = SW_HIDE;
  else if (record->style & WS_MINIMIZE)
    placement->showCmd = SW_SHOWMINIMIZED;
  else if (record->style & WS_MAXIMIZE)
    placement->showCmd = SW_SHOWMAXIMIZED;
  else
    placement->showCmd = SW_SHOWNORMAL;
  placement->rcNormalPosition = record->normal_rect;
  return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  Change change;
  {
    WindowSystem& system = System();
    Guard guard(system.lock);
    WindowRecord* record = Find(hwnd);
    if (!record || !placement)
      return false;
    Snapshot before = Take(*record);
    // Stored before the show command runs, because that command may copy `normal_rect` into `rect`
    // when the window leaves the minimized or maximized state.
    record->normal_rect = placement->rcNormalPosition;
    // In the normal state the two rectangles must agree, and the show command would not copy it
    // there.
    if (!(record->style & (WS_MINIMIZE | WS_MAXIMIZE)))
      record->rect = record->normal_rect;
    if (ApplyShowCommand(hwnd, *record, static_cast<int>(placement->showCmd)))
      system.active = hwnd;
    change = Compare(before, *record);
  }
  SendChangeMessages(hwnd, change);
  return true;
}

bool EnableWindow(HWND hwnd, bool enable) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return false;
  // The answer is whether the window was disabled before, so false means either that it was
  // enabled or that the handle names no window.
  bool was_disabled = record->style & WS_DISABLED;
  if (enable)
    record->style &= ~WS_DISABLED;
  else
    record->style |= WS_DISABLED;
  return was_disabled;
}

bool IsWindowEnabled(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record && !(record->style & WS_DISABLED);
}

HWND SetActiveWindow(HWND hwnd) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  HWND previous = system.active;
  // Null is allowed and leaves no window active. The null answer for an unknown handle looks the
  // same as having had no active window before.
  if (hwnd && !Find(hwnd))
    return nullptr;
  system.active = hwnd;
  return previous;
}

HWND GetActiveWindow() {
  Guard guard(System().lock);
  return System().active;
}

bool SetForegroundWindow(HWND hwnd) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  if (!Find(hwnd))
    return false;
  // The foreground window also becomes the active one, whereas SetActiveWindow leaves the
  // foreground window as it was.
  system.foreground = system.active = hwnd;
  return true;
}

HWND GetForegroundWindow() {
  Guard guard(System().lock);
  return System().foreground;
}

static LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Runs the subclass below `below` (the newest when it is the count), or the procedure.
static LRESULT RunSubclassesBelow(HWND hwnd,
                                  size_t below,
                                  UINT message,
                                  WPARAM wparam,
                                  LPARAM lparam) {
  // A copy of the entry, because the procedure that is called may add or remove subclasses and so
  // move or end the entry in the vector.
  WindowRecord::Subclass subclass;
  {
    Guard guard(System().lock);
    WindowRecord* record = Find(hwnd);
    if (!record)
      return 0;
    // Subclasses may have been removed since `below` was taken, so it is held to the present
    // count. SendMessage relies on this too: its SIZE_MAX becomes the count and starts at the
    // newest.
    below = std::min(below, record->subclasses.size());
    if (below == 0)
      return CallProcedure(hwnd, message, wparam, lparam);
    subclass = record->subclasses[below - 1];
  }
  // Marks the place for DefSubclassProc. With subclasses A (older) and B, a message runs B at
  // index 1; passing it on runs A at index 0, and passing it on again reaches the window's
  // procedure.
  running_subclasses.push_back({hwnd, below - 1});
  LRESULT result = subclass.proc(hwnd, message, wparam, lparam, subclass.id, subclass.reference);
  running_subclasses.pop_back();
  return result;
}

// Runs the whole chain on the calling thread before it returns; the answer is 0 when the handle
// names no window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunSubclassesBelow(hwnd, SIZE_MAX, message, wparam, lparam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Checked now, but the window may be gone when the task runs; SendMessage then does nothing.
  // True therefore means queued, not handled. The parameters are copied as plain numbers, so
  // whatever a pointer in `lparam` refers to must live until then.
  if (!IsWindow(hwnd))
    return false;
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce([](HWND hwnd, UINT message, WPARAM wparam,
                                   LPARAM lparam) { SendMessage(hwnd, message, wparam, lparam); },
                                hwnd, message, wparam, lparam));
  return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !point)
    return false;
  const RECT insets = FrameInsets(record->style);
  // Takes away the window's corner and its frame: for a window at left 100, screen x 100 plus the
  // border becomes client x 0. Points outside the client area come out negative or beyond its
  // size.
  point->x -= record->rect.left + insets.left;
  point->y -= record->rect.top + insets.top;
  return true;
}

bool SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR reference) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !proc)
    return false;
  // Procedure and id together name a subclass. Setting the same pair again just replaces its
  // reference value and keeps its place in the chain, so it does not run twice.
  for (WindowRecord::Subclass& subclass : record->subclasses) {
    if (subclass.proc == proc && subclass.id == id) {
      subclass.reference = reference;
      return true;
    }
  }
  record->subclasses.push_back({proc, id, reference});
  return true;
}

bool RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return false;
  return std::erase_if(record->subclasses, [&](const WindowRecord::Subclass& subclass) {
           return subclass.proc == proc && subclass.id == id;
         }) > 0;
}

LRESULT DefSubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Searched from the innermost call outwards, because a procedure may send messages to other
  // windows while it runs; the nearest entry for this window is the one that is passing its
  // message on.
  for (auto it = running_subclasses.rbegin(); it != running_subclasses.rend(); ++it) {
    if (it->hwnd == hwnd)
      return RunSubclassesBelow(hwnd, it->index, message, wparam, lparam);
  }
  // Reached when no subclass of this window runs on this thread; the message then goes to the
  // window's procedure directly and skips the subclasses.
  return CallProcedure(hwnd, message, wparam, lparam);
}

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, void* module, DWORD thread) {
  // The model knows low-level mouse hooks alone; any other kind, or a null procedure, gets a null
  // handle. The module and the thread are not used.
  if (id != WH_MOUSE_LL || !proc)
    return nullptr;
  WindowSystem& system = System();
  Guard guard(system.lock);
  auto hook = reinterpret_cast<HHOOK>(system.next_hook++);
  system.mouse_hooks.emplace_back(hook, proc);
  return hook;
}

bool UnhookWindowsHookEx(HHOOK hook) {
  Guard guard(System().lock);
  return std::erase_if(System().mouse_hooks,
                       [&](const auto& entry) { return entry.first == hook; }) > 0;
}

// Runs the hook below `below` (the newest when it is the count); 0 past the oldest.
static LRESULT RunHooksBelow(size_t below, int code, WPARAM wparam, LPARAM lparam) {
  // Works like RunSubclassesBelow: the procedure is copied out under the lock and called after it,
  // and the index is kept for CallNextHookEx. An older hook runs just when the newer one passes
  // the event on.
  HOOKPROC proc = nullptr;
  {
    Guard guard(System().lock);
    below = std::min(below, System().mouse_hooks.size());
    if (below == 0)
      return 0;
    proc = System().mouse_hooks[below - 1].second;
  }
  running_hooks.push_back(below - 1);
  LRESULT result = proc(code, wparam, lparam);
  running_hooks.pop_back();
  return result;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
  // The place in the chain comes from the running hook, not from the `hook` argument, so a call
  // from outside a hook procedure answers 0.
  if (running_hooks.empty())
    return 0;
  return RunHooksBelow(running_hooks.back(), code, wparam, lparam);
}

// The window's own procedure, or the default one.
static LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC procedure = nullptr;
  {
    Guard guard(System().lock);
    WindowRecord* record = Find(hwnd);
    if (!record)
      return 0;
    procedure = record->procedure;
  }
  // Outside the lock: the procedure may call back into the model.
  if (!procedure)
    return DefWindowProc(hwnd, message, wparam, lparam);
  return procedure(hwnd, message, wparam, lparam);
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handled before the lock is taken here, because DestroyWindow sends messages of its own. A
  // procedure that wants to keep the window open must not pass WM_CLOSE on.
  if (message == WM_CLOSE) {
    DestroyWindow(hwnd);
    return 0;
  }
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return 0;
  if (message == WM_SETICON || message == WM_GETICON) {
    // Any kind other than ICON_SMALL means the big icon. Both messages answer the handle held
    // before, which for WM_GETICON is the current one. Just the handle is stored, so DestroyIcon
    // does not clear it here.
    HICON& slot = wparam == ICON_SMALL ? record->small_icon : record->big_icon;
    HICON previous = slot;
    if (message == WM_SETICON)
      slot = reinterpret_cast<HICON>(lparam);
    return reinterpret_cast<LRESULT>(previous);
  }
  return 0;
}

UINT RegisterWindowMessage(std::u16string_view name) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  if (name.empty())
    return 0;
  // Inserts the next number when the name is new and otherwise finds the existing entry, so the
  // same name gives the same number. The counter moves on just for new names.
  auto [it, added] =
      system.registered_messages.try_emplace(std::u16string(name), system.next_registered_message);
  if (added)
    ++system.next_registered_message;
  return it->second;
}

HMENU GetSystemMenu(HWND hwnd, bool revert) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return nullptr;
  // Restores the items in place: the menu handle stays the same and the answer is null, not the
  // menu.
  if (revert) {
    record->system_menu_items = DefaultSystemMenu();
    return nullptr;
  }
  return record->system_menu;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  Guard guard(System().lock);
  MenuItem* entry = FindMenuItem(menu, item);
  if (!entry)
    return kMenuItemNotFound;
  UINT previous = entry->state;
  // Keeps the grayed and disabled bits and drops the rest, so that flags about how the item is
  // named do not show up in GetMenuState.
  entry->state = flags & (MF_GRAYED | MF_DISABLED);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Guard guard(System().lock);
  MenuItem* entry = FindMenuItem(menu, item);
  return entry ? entry->state : kMenuItemNotFound;
}

bool FlashWindowEx(const FLASHWINFO* info) {
  Guard guard(System().lock);
  // The caller must fill in cbSize; a structure left at zero is refused.
  if (!info || info->cbSize != sizeof(FLASHWINFO))
    return false;
  WindowRecord* record = Find(info->hwnd);
  if (!record)
    return false;
  bool was_flashing = record->flashing;
  // Any of the bits in FLASHW_ALL starts flashing and none of them stops it. The answer is the
  // earlier state, so false does not tell failure from a window that was not flashing.
  record->flashing = (info->dwFlags & FLASHW_ALL) != 0;
  return was_flashing;
}

bool SetWindowDisplayAffinity(HWND hwnd, DWORD affinity) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !IsTopLevel(*record))
    return false;
  if (affinity != WDA_NONE && affinity != WDA_MONITOR && affinity != WDA_EXCLUDEFROMCAPTURE)
    return false;
  record->display_affinity = affinity;
  return true;
}

bool GetWindowDisplayAffinity(HWND hwnd, DWORD* affinity) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !affinity)
    return false;
  *affinity = record->display_affinity;
  return true;
}

bool SetWindowAppUserModelID(HWND hwnd, std::u16string_view id) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return false;
  record->app_user_model_id = std::u16string(id);
  return true;
}

bool GetWindowAppUserModelID(HWND hwnd, std::u16string* id) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !id)
    return false;
  *id = record->app_user_model_id;
  return true;
}

bool SetWindowRelaunchDetails(HWND hwnd, const WindowRelaunchDetails& details) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return false;
  record->relaunch = details;
  return true;
}

bool GetWindowRelaunchDetails(HWND hwnd, WindowRelaunchDetails* details) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !details)
    return false;
  *details = record->relaunch;
  return true;
}

bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, uint8_t alpha, DWORD flags) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record || !(record->ex_style & WS_EX_LAYERED))
    return false;
  record->layered_key = key;
  record->layered_alpha = alpha;
  record->layered_flags = flags;
  record->layered_set = true;
  return true;
}

bool GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, uint8_t* alpha, DWORD* flags) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  // Fails until attributes have been set, and also when WS_EX_LAYERED has been taken away since,
  // though the record still holds the values. Each output pointer may be null.
  if (!record || !(record->ex_style & WS_EX_LAYERED) || !record->layered_set)
    return false;
  if (key)
    *key = record->layered_key;
  if (alpha)
    *alpha = record->layered_alpha;
  if (flags)
    *flags = record->layered_flags;
  return true;
}

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return false;
  // The model paints nothing and sends no message here; it counts the requests, which
  // InvalidateCount reads. The rectangle is not looked at.
  ++record->invalidate_count;
  return true;
}

HICON CreateIcon(int32_t width, int32_t height) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  if (width <= 0 || height <= 0)
    return nullptr;
  HICON icon = NewHandle<HICON>(system);
  system.icons[icon] = IconRecord{width, height};
  return icon;
}

HICON CreateIconFromPixels(const IconPixels& pixels) {
  // The sides are tested first, so that no negative value is turned into a huge size_t. An icon of
  // 2 × 2 needs exactly 16 bytes; more or fewer are refused.
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.bgra.size() != size_t(pixels.width) * size_t(pixels.height) * 4) {
    return nullptr;
  }
  WindowSystem& system = System();
  Guard guard(system.lock);
  HICON icon = NewHandle<HICON>(system);
  system.icons[icon] = IconRecord{pixels.width, pixels.height, pixels.bgra};
  return icon;
}

bool GetIconPixels(HICON icon, IconPixels* pixels) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  auto it = system.icons.find(icon);
  if (it == system.icons.end())
    return false;
  // `bgra` comes back empty for an icon made by CreateIcon, although its width and height are set,
  // so check it before reading pixels.
  const IconRecord& record = it->second;
  *pixels = IconPixels{record.width, record.height, record.bgra};
  return true;
}

HICON CopyIcon(HICON icon) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  auto it = system.icons.find(icon);
  if (it == system.icons.end())
    return nullptr;
  // The pixels are copied, so the two icons live apart and each needs its own DestroyIcon.
  IconRecord copy = it->second;
  HICON copied = NewHandle<HICON>(system);
  system.icons[copied] = copy;
  return copied;
}

bool DestroyIcon(HICON icon) {
  Guard guard(System().lock);
  return System().icons.erase(icon) == 1;
}

bool IsIcon(HICON icon) {
  Guard guard(System().lock);
  return System().icons.contains(icon);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  HBRUSH brush = NewHandle<HBRUSH>(system);
  // The top byte is cleared, so 0xFF336699 is stored, and read back, as 0x00336699.
  system.brushes[brush] = color & 0x00FFFFFF;
  return brush;
}

bool DeleteObject(HBRUSH brush) {
  Guard guard(System().lock);
  return System().brushes.erase(brush) == 1;
}

bool GetBrushColor(HBRUSH brush, COLORREF* color) {
  Guard guard(System().lock);
  auto it = System().brushes.find(brush);
  if (it == System().brushes.end() || !color)
    return false;
  *color = it->second;
  return true;
}

// System metrics ------------------------------------------------------------------------------

int GetSystemMetrics(int index) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  // A value set by a test wins, even for an index that the switch below does not know.
  auto it = system.metrics.find(index);
  if (it != system.metrics.end())
    return it->second;
  switch (index) {
    case SM_CXSCREEN:
      return 1920;
    case SM_CYSCREEN:
      return 1080;
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
      // The sizing border is reported in two parts: this value plus the 4 of SM_CXPADDEDBORDER
      // gives the thickness that FrameInsets uses, so the two must change together.
      return kSizingBorderThickness - 4;
    case SM_CXPADDEDBORDER:
      return 4;
    case SM_CXICON:
      return 32;
    case SM_CXSMICON:
      return 16;
    case SM_TABLETMODE:
      return 0;
    default:
      return 0;
  }
}

COLORREF GetSysColor(int index) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  auto it = system.sys_colors.find(index);
  if (it != system.sys_colors.end())
    return it->second;
  switch (index) {
    case COLOR_BTNFACE:
      return 0x00F0F0F0;
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
      return 0x00FFFFFF;
    case COLOR_HIGHLIGHT:
      // Colours have blue in the high byte and red in the low one: this is red 0, green 0x78 and
      // blue 0xD7.
      return 0x00D77800;
    case COLOR_MENUTEXT:
    case COLOR_BTNTEXT:
    default:
      return 0x00000000;
  }
}

uint32_t GetSystemBuildNumber() {
  Guard guard(System().lock);
  return System().build_number.value_or(22631);
}

uint32_t GetCaretBlinkTime() {
  Guard guard(System().lock);
  return System().caret_blink_time.value_or(530);
}

bool SystemParametersInfo(uint32_t action, uint32_t param, void* value, uint32_t flags) {
  uint32_t answer = 0;
  // Settles first whether the action is known, so an override for an action that is not listed
  // here has no effect.
  switch (action) {
    case SPI_GETFONTSMOOTHING:
      answer = 1;
      break;
    case SPI_GETFONTSMOOTHINGTYPE:
      answer = FE_FONTSMOOTHINGCLEARTYPE;
      break;
    case SPI_GETFONTSMOOTHINGORIENTATION:
      answer = FE_FONTSMOOTHINGORIENTATIONRGB;
      break;
    case SPI_GETCLIENTAREAANIMATION:
      answer = 1;
      break;
    default:
      return false;
  }
  if (!value)
    return false;
  {
    Guard guard(System().lock);
    if (auto it = System().parameters.find(action); it != System().parameters.end())
      answer = it->second;
  }
  // Copied as bytes, so `value` needs no particular alignment but must have room for four bytes,
  // even where the caller thinks of the answer as a flag.
  std::memcpy(value, &answer, sizeof(answer));
  return true;
}

// Desktop window manager ----------------------------------------------------------------------

HRESULT DwmSetWindowAttribute(HWND hwnd, DWORD attribute, const void* value, size_t size) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  WindowRecord* record = Find(hwnd);
  // The order decides which error is seen: a handle that names no window first, then the failure
  // switched on by tests, then bad arguments.
  if (!record)
    return E_HANDLE;
  if (system.dwm_fails)
    return E_FAIL;
  if (!value || size != sizeof(uint32_t))
    return E_INVALIDARG;
  // This attribute needs at least build 22621. The default build 22631 accepts it, and a test that
  // sets 22000 gets the error.
  if (attribute == DWMWA_SYSTEMBACKDROP_TYPE && GetSystemBuildNumber() < 22621)
    return E_INVALIDARG;
  uint32_t word = 0;
  std::memcpy(&word, value, sizeof(word));
  record->dwm_attributes[attribute] = word;
  return S_OK;
}

HRESULT DwmGetWindowAttribute(HWND hwnd, DWORD attribute, void* value, size_t size) {
  WindowSystem& system = System();
  Guard guard(system.lock);
  WindowRecord* record = Find(hwnd);
  if (!record)
    return E_HANDLE;
  if (!value || size != sizeof(uint32_t))
    return E_INVALIDARG;
  // Just attributes set earlier can be read; there are no default values, so any other one is an
  // invalid argument.
  auto it = record->dwm_attributes.find(attribute);
  if (it == record->dwm_attributes.end())
    return E_INVALIDARG;
  std::memcpy(value, &it->second, sizeof(uint32_t));
  return S_OK;
}

// Taskbar list --------------------------------------------------------------------------------

HRESULT CreateTaskbarList(std::unique_ptr<TaskbarList>* list) {
  Guard guard(System().lock);
  if (!list)
    return E_INVALIDARG;
  // Answered without writing to `list`, so the caller's pointer keeps what it had.
  if (!System().taskbar_available)
    return REGDB_E_CLASSNOTREG;
  *list = std::make_unique<TaskbarList>();
  return S_OK;
}

HRESULT TaskbarList::HrInit() {
  // Belongs to this object alone, while the tabs belong to the windows: a second list needs its
  // own HrInit, then sees the same tabs.
  initialised_ = true;
  return S_OK;
}

namespace {

// The record of `hwnd` for a call of an initialised list, or null.
WindowRecord* TaskbarTarget(bool initialised, HWND hwnd) {
  // Joins the two reasons for E_FAIL, a list without HrInit and a handle that names no window. The
  // caller must hold the lock while it uses the record.
  return initialised ? Find(hwnd) : nullptr;
}

}  // namespace

HRESULT TaskbarList::AddTab(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  record->tab_deleted = false;
  return S_OK;
}

HRESULT TaskbarList::DeleteTab(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  record->tab_deleted = true;
  return S_OK;
}

HRESULT TaskbarList::SetProgressValue(HWND hwnd, uint64_t completed, uint64_t total) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  // Held to the total: 150 of 100 is stored as 100 of 100.
  record->progress.completed = std::min(completed, total);
  record->progress.total = total;
  // Giving a value turns an absent or indeterminate bar into a normal one; the error and paused
  // states stay, so progress can go on without losing them.
  if (record->progress.state == TBPF_NOPROGRESS || record->progress.state == TBPF_INDETERMINATE)
    record->progress.state = TBPF_NORMAL;
  return S_OK;
}

HRESULT TaskbarList::SetProgressState(HWND hwnd, DWORD flags) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  record->progress.state = flags;
  return S_OK;
}

HRESULT TaskbarList::SetOverlayIcon(HWND hwnd, HICON icon, std::u16string_view description) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  // The description is kept, not the icon's handle; it alone tells that an overlay is there, so a
  // null icon drops it whatever text came along.
  if (icon)
    record->overlay_description = std::u16string(description);
  else
    record->overlay_description.reset();
  return S_OK;
}

HRESULT TaskbarList::ThumbBarAddButtons(HWND hwnd, const std::vector<THUMBBUTTON>& buttons) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  if (buttons.size() > kMaxThumbnailButtons)
    return E_INVALIDARG;
  // Replaces the whole set and does not merge by id. ThumbBarUpdateButtons comes here too, so an
  // update has to list every button that should remain.
  record->thumbnail_buttons = buttons;
  return S_OK;
}

HRESULT TaskbarList::ThumbBarUpdateButtons(HWND hwnd, const std::vector<THUMBBUTTON>& buttons) {
  return ThumbBarAddButtons(hwnd, buttons);
}

HRESULT TaskbarList::SetThumbnailClip(HWND hwnd, const RECT* clip) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  if (clip)
    record->thumbnail_clip = *clip;
  else
    record->thumbnail_clip.reset();
  return S_OK;
}

HRESULT TaskbarList::SetThumbnailTooltip(HWND hwnd, std::u16string_view tip) {
  Guard guard(System().lock);
  WindowRecord* record = TaskbarTarget(initialised_, hwnd);
  if (!record)
    return E_FAIL;
  record->thumbnail_tooltip = tip;
  return S_OK;
}

// Test hooks ----------------------------------------------------------------------------------

namespace testing {

LRESULT InjectLowLevelMouse(UINT message, int32_t x, int32_t y) {
  // Lives on this stack frame: a hook procedure may read it during the call but must not keep the
  // pointer.
  MSLLHOOKSTRUCT event;
  event.pt = POINT{x, y};
  // Starts at the newest hook and answers its result, or 0 when no hook is set.
  return RunHooksBelow(SIZE_MAX, 0, message, reinterpret_cast<LPARAM>(&event));
}

size_t MouseHookCount() {
  Guard guard(System().lock);
  return System().mouse_hooks.size();
}

std::vector<SetWindowPosCall> TakeSetWindowPosCalls(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  // Hands the calls over and leaves the list empty, so the next take shows just what came after
  // this one.
  return record ? std::exchange(record->set_window_pos_calls, {}) : std::vector<SetWindowPosCall>();
}

LRESULT InjectSizing(HWND hwnd, WPARAM edge, RECT* proposed) {
  // The procedure may change `proposed` through the pointer; the window's own rectangle is not
  // touched, so the caller looks at `proposed` afterwards.
  return SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(proposed));
}

LRESULT InjectMoving(HWND hwnd, RECT* proposed) {
  return SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(proposed));
}

LRESULT InjectEnterSizeMove(HWND hwnd) {
  return SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
}

LRESULT InjectExitSizeMove(HWND hwnd) {
  return SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

LRESULT InjectSize(HWND hwnd, WPARAM kind, int32_t client_width, int32_t client_height) {
  {
    // The system changes the window's state before it tells the window.
    Guard guard(System().lock);
    if (WindowRecord* record = Find(hwnd)) {
      // Commands that need no activation are used where there is one, and the result of
      // ApplyShowCommand is dropped, so the active window stays the same.
      int command = kind == SIZE_MAXIMIZED   ? SW_SHOWMAXIMIZED
                    : kind == SIZE_MINIMIZED ? SW_SHOWMINNOACTIVE
                                             : SW_SHOWNOACTIVATE;
      // Each of these commands would set WS_VISIBLE, so a hidden window is left as it is and just
      // gets the message.
      if (record->style & WS_VISIBLE)
        ApplyShowCommand(hwnd, *record, command);
    }
  }
  // The client size travels in the message alone; the record's rectangle is not made to match it.
  return SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(client_width, client_height));
}

LRESULT InjectContextMenu(HWND hwnd, int32_t x, int32_t y) {
  return SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(x, y));
}

LRESULT InjectAppCommand(HWND hwnd, int command) {
  // The command sits in the low 12 bits of the high word, so command 11 is sent as 0x000B0000; the
  // mask keeps larger values out of the bits above, which name the device.
  return SendMessage(hwnd, WM_APPCOMMAND, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(0, command & 0x0FFF));
}

LRESULT InjectEndSession(HWND hwnd, bool ending) {
  return SendMessage(hwnd, WM_ENDSESSION, ending ? 1 : 0, 0);
}

LRESULT InjectClose(HWND hwnd) {
  // Goes through the window's procedure, which may refuse; by default the window is destroyed
  // before this returns.
  return SendMessage(hwnd, WM_CLOSE, 0, 0);
}

bool IsFlashing(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record && record->flashing;
}

int InvalidateCount(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->invalidate_count : 0;
}

HICON GetWindowIcon(HWND hwnd, WPARAM kind) {
  // Asked by message and not read from the record, so a procedure or subclass that answers
  // WM_GETICON itself is heard.
  return reinterpret_cast<HICON>(SendMessage(hwnd, WM_GETICON, kind, 0));
}

bool HasTaskbarTab(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  // Visibility plays no part: a hidden top-level window has a tab too, until DeleteTab.
  return record && IsTopLevel(*record) && !(record->ex_style & WS_EX_TOOLWINDOW) &&
         !record->tab_deleted;
}

TaskbarProgress GetTaskbarProgress(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->progress : TaskbarProgress();
}

std::optional<std::u16string> GetOverlayDescription(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->overlay_description : std::nullopt;
}

std::vector<THUMBBUTTON> GetThumbnailButtons(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->thumbnail_buttons : std::vector<THUMBBUTTON>();
}

std::optional<RECT> GetThumbnailClip(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->thumbnail_clip : std::nullopt;
}

std::u16string GetThumbnailTooltip(HWND hwnd) {
  Guard guard(System().lock);
  WindowRecord* record = Find(hwnd);
  return record ? record->thumbnail_tooltip : std::u16string();
}

size_t LiveIconCount() {
  Guard guard(System().lock);
  // Icons made but not yet destroyed, copies included. Tests compare the count before and after to
  // see that each one was ended.
  return System().icons.size();
}

size_t LiveBrushCount() {
  Guard guard(System().lock);
  return System().brushes.size();
}

size_t LiveWindowCount() {
  Guard guard(System().lock);
  return System().windows.size();
}

void SetSystemBuildNumberForTesting(uint32_t build) {
  Guard guard(System().lock);
  System().build_number = build;
}

void SetSystemMetricForTesting(int index, int value) {
  Guard guard(System().lock);
  System().metrics[index] = value;
}

void SetSysColorForTesting(int index, COLORREF color) {
  Guard guard(System().lock);
  System().sys_colors[index] = color;
}

void SetCaretBlinkTimeForTesting(uint32_t milliseconds) {
  Guard guard(System().lock);
  System().caret_blink_time = milliseconds;
}

void SetSystemParameterForTesting(uint32_t action, uint32_t value) {
  Guard guard(System().lock);
  // Stored for any action, but SystemParametersInfo uses it just for the actions it knows.
  System().parameters[action] = value;
}

void SetDwmFailsForTesting(bool fails) {
  Guard guard(System().lock);
  System().dwm_fails = fails;
}

void SetTaskbarListAvailableForTesting(bool available) {
  Guard guard(System().lock);
  System().taskbar_available = available;
}

void ResetWindowSystemForTesting() {
  WindowSystem& system = System();
  Guard guard(system.lock);
  // Kept across the reset so that a handle saved by an earlier test names nothing, instead of
  // hitting an object of a later one.
  uintptr_t next_handle = system.next_handle;
  UINT next_message = system.next_registered_message;
  // Names keep their numbers because code may hold on to a registered message's number for the
  // life of the process.
  auto messages = std::move(system.registered_messages);
  // The records are dropped without WM_DESTROY or WM_NCDESTROY, so procedures get no chance to
  // clean up; destroy a window first when that matters.
  system.windows.clear();
  system.z_order.clear();
  system.class_brushes.clear();
  system.system_menus.clear();
  system.icons.clear();
  system.brushes.clear();
  system.active = system.foreground = nullptr;
  system.build_number.reset();
  system.metrics.clear();
  system.sys_colors.clear();
  system.caret_blink_time.reset();
  system.parameters.clear();
  system.dwm_fails = false;
  system.taskbar_available = true;
  // Handles and message identifiers stay unique for the whole process.
  system.next_handle = next_handle;
  system.next_registered_message = next_message;
  system.registered_messages = std::move(messages);
}

}  // namespace testing

}  // namespace winsys
