/*
 * Adds functions to the caller's exports object with which a script reads the notification icons
 * and plays the user and the shell. A script takes an id from getTrayIcons() and passes it with an
 * event name to sendTrayEvent(), which finds the message in kShellEvents and the receiving window
 * in a newly read icon list. Nothing is kept between calls, so each call sees the icons as they
 * are then.
 */
#include "src/platform_win/testing/injected_tray_events.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/ui/testing/screen_test_api.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_method.h"
#include "winsys/testing/notify_icon_testing.h"

namespace brindlex::testing {
namespace {

struct ShellEvent {
  std::string_view name;
  winsys::UINT event;
};

// The names are what scripts pass, and they have to be unique, since the lookup uses the first
// match. A new event needs only a new row.
constexpr ShellEvent kShellEvents[] = {
    {"left-down", winsys::WM_LBUTTONDOWN},
    {"left-double", winsys::WM_LBUTTONDBLCLK},
    {"right-down", winsys::WM_RBUTTONDOWN},
    {"right-double", winsys::WM_RBUTTONDBLCLK},
    {"middle-down", winsys::WM_MBUTTONDOWN},
    {"middle-double", winsys::WM_MBUTTONDBLCLK},
    {"context-menu", winsys::WM_CONTEXTMENU},
    {"mouse-move", winsys::WM_MOUSEMOVE},
    {"balloon-show", winsys::NIN_BALLOONSHOW},
    {"balloon-hide", winsys::NIN_BALLOONHIDE},
    {"balloon-timeout", winsys::NIN_BALLOONTIMEOUT},
    {"balloon-click", winsys::NIN_BALLOONUSERCLICK},
};

std::vector<v8::Local<v8::Value>> GetTrayIcons(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> icons;
  for (const winsys::testing::NotifyIconRecord& icon : winsys::testing::NotifyIcons()) {
    v8_helpers::Dictionary record = v8_helpers::Dictionary::CreateEmpty(isolate);
    record.Set("id", static_cast<int32_t>(icon.id));
    record.Set("toolTip", base::UTF16ToUTF8(icon.tip));
    record.Set("hasImage", icon.icon != nullptr);
    record.Set("balloonTitle", base::UTF16ToUTF8(icon.info_title));
    record.Set("balloonText", base::UTF16ToUTF8(icon.info));
    record.Set("balloonFlags", static_cast<int32_t>(icon.info_flags));
    record.Set("focused", icon.focused);
    // The shell's rectangle has edges and the script's has a size: left 10 and right 34 become x
    // 10 and width 24.
    record.Set("bounds", RectToScript(isolate, gfx::Rect(icon.rect.left, icon.rect.top,
                                                         icon.rect.right - icon.rect.left,
                                                         icon.rect.bottom - icon.rect.top))
                             .As<v8::Value>());
    icons.push_back(record.GetHandle());
  }
  return icons;
}

bool SendTrayEvent(int32_t id, const std::string& name) {
  for (const ShellEvent& event : kShellEvents) {
    if (event.name != name)
      continue;
    for (const winsys::testing::NotifyIconRecord& icon : winsys::testing::NotifyIcons()) {
      // The cast is the one GetTrayIcons() makes, so ids compare in the form the script got them.
      // The window is not part of the comparison: if two windows use the same id, the icon listed
      // first gets the event.
      if (static_cast<int32_t>(icon.id) == id)
        return winsys::testing::SendNotifyIconEvent(icon.window, icon.id, event.event);
    }
  }
  // Reached for an unknown name, and also for a known one when no icon has the id, as the outer
  // loop then finds no other row of that name.
  return false;
}

void SetCursorPosition(int32_t x, int32_t y) {
  display::ScreenTestApi::SetCursorScreenPoint(gfx::Point(x, y));
}

void RestartShell() {
  winsys::testing::RestartShell();
}

}  // namespace

void AddInjectedTrayFunctions(v8::Isolate* isolate, v8::Local<v8::Object> exports) {
  v8_helpers::Dictionary functions(isolate, exports);
  SetScriptMethod(functions, "getTrayIcons", &GetTrayIcons);
  SetScriptMethod(functions, "sendTrayEvent", &SendTrayEvent);
  SetScriptMethod(functions, "setCursorPosition", &SetCursorPosition);
  SetScriptMethod(functions, "restartShell", &RestartShell);
}

}  // namespace brindlex::testing
