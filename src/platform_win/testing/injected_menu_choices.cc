/*
 * Lets the main script act as the user of native menus. Reading and choosing look up the running
 * menu afresh on each call, so no menu pointer outlives a call. Items are matched by label without
 * mnemonic markers, so a label read from getOpenMenu can be passed back to choose that item. Menu
 * bar buttons are reached another way, from the window's id through its host window to the bar.
 */
#include "src/platform_win/testing/injected_menu_choices.h"

#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/ui/menu_runner.h"
#include "engine/ui/testing/menu_runner_test_api.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/window_object.h"
#include "src/bindings/script_method.h"
#include "src/ui/toolkit_host_window_win.h"
#include "src/ui/window_menu_bar.h"
#include "src/ui/window_root_view.h"

namespace brindlex::testing {
namespace {

// Indexed by the numeric value of the item's type, so the order must follow that enum; the bound
// of 6 in GetOpenMenu must grow with the table.
constexpr const char* kItemTypeNames[] = {"normal",    "checkbox", "radio",
                                          "separator", "button",   "submenu"};

// A label as the user reads it: "&&" is an ampersand, a lone "&" marks the mnemonic.
std::string ReadableLabel(const std::u16string& label) {
  std::u16string text;
  for (size_t i = 0; i < label.size(); ++i) {
    // Skips the marker and takes the next character as it is, even another "&": "Save && E&xit"
    // becomes "Save & Exit". A lone "&" at the very end has nothing to mark and is dropped below.
    if (label[i] == u'&' && i + 1 < label.size())
      ++i;
    else if (label[i] == u'&')
      continue;
    text += label[i];
  }
  return base::UTF16ToUTF8(text);
}

// The delegate of the open menu, which answers for its items; null when no menu is open.
views::MenuDelegate* OpenMenuDelegate(views::MenuRunner* runner) {
  if (!runner || !runner->root())
    return nullptr;
  return runner->root()->delegate();
}

v8::Local<v8::Value> GetOpenMenu(v8::Isolate* isolate) {
  views::MenuRunner* runner = views::MenuRunnerTestApi::GetRunningMenu();
  views::MenuDelegate* delegate = OpenMenuDelegate(runner);
  if (!delegate)
    return v8::Null(isolate);
  std::vector<v8::Local<v8::Value>> items;
  // Lists the top level only; a submenu shows up as one item, without its children.
  for (const views::MenuItemView::Item& item : runner->root()->items()) {
    v8_helpers::Dictionary record = v8_helpers::Dictionary::CreateEmpty(isolate);
    record.Set("label", ReadableLabel(item.label));
    const int type = static_cast<int>(item.type);
    record.Set("type", std::string(type >= 0 && type < 6 ? kItemTypeNames[type] : "other"));
    // Asked of the delegate at this moment, so the answers follow the application's current state.
    record.Set("checked", delegate->IsItemChecked(item.command_id));
    record.Set("enabled", delegate->IsCommandEnabled(item.command_id));
    items.push_back(record.GetHandle());
  }
  v8_helpers::Dictionary menu = v8_helpers::Dictionary::CreateEmpty(isolate);
  menu.Set("items", items);
  menu.Set("x", runner->bounds().x());
  menu.Set("y", runner->bounds().y());
  return menu.GetHandle();
}

// The command id of the item at `path` under `menu`; 0 when there is none.
int FindCommand(const views::MenuItemView* menu, const std::vector<std::string>& path) {
  // For {"File", "Open"}, depth 0 finds "File" and steps into its submenu, and depth 1 is the
  // last, so the id of "Open" is returned. The first item with a matching label decides; later
  // duplicates are not tried. An item without a submenu ends the walk, and an empty path never
  // starts it, both giving 0.
  for (size_t depth = 0; menu && depth < path.size(); ++depth) {
    const views::MenuItemView* next = nullptr;
    for (const views::MenuItemView::Item& item : menu->items()) {
      if (ReadableLabel(item.label) != path[depth])
        continue;
      if (depth + 1 == path.size())
        return item.command_id;
      next = item.submenu.get();
      break;
    }
    menu = next;
  }
  return 0;
}

bool ChooseOpenMenuItem(v8::Isolate* isolate, v8::Local<v8::Value> path_value) {
  std::vector<std::string> path;
  std::string label;
  // A single text is tried first and becomes a path of one label; otherwise the value must convert
  // to a list of texts.
  if (v8_helpers::ConvertFromV8(isolate, path_value, &label))
    path.push_back(label);
  else if (!v8_helpers::ConvertFromV8(isolate, path_value, &path))
    return false;
  views::MenuRunner* runner = views::MenuRunnerTestApi::GetRunningMenu();
  if (!OpenMenuDelegate(runner))
    return false;
  const int command_id = FindCommand(runner->root(), path);
  if (!command_id)
    return false;
  views::MenuRunnerTestApi::ChooseCommand(command_id);
  return true;
}

void CloseOpenMenu() {
  views::MenuRunnerTestApi::CloseRunningMenu();
}

bool PressMenuBarButton(int32_t window_id, int32_t index) {
  WindowObject* window = WindowObject::FromId(window_id);
  // Negative indexes are refused before the casts to size_t, which would turn -1 into the largest
  // value.
  if (!window || index < 0)
    return false;
  // The host window of every script window is the toolkit's on this platform.
  auto* host = static_cast<ToolkitHostWindow*>(window->host_window());
  WindowMenuBar* bar = host->root_view().menu_bar();
  if (!bar || !bar->button_at(static_cast<size_t>(index)))
    return false;
  bar->ButtonPressed(static_cast<size_t>(index), nullptr);
  return true;
}

}  // namespace

// Checks no switch itself: the functions exist wherever the caller adds them.
void AddInjectedMenuFunctions(v8::Isolate* isolate, v8::Local<v8::Object> exports) {
  v8_helpers::Dictionary functions(isolate, exports);
  SetScriptMethod(functions, "getOpenMenu", &GetOpenMenu);
  SetScriptMethod(functions, "chooseOpenMenuItem", &ChooseOpenMenuItem);
  SetScriptMethod(functions, "closeOpenMenu", &CloseOpenMenu);
  SetScriptMethod(functions, "pressMenuBarButton", &PressMenuBarButton);
}

}  // namespace brindlex::testing
