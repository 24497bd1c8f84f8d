// The user of menus, for black-box tests: the main script reads the menu that is open (a popup,
// or a submenu of a window's menu bar), chooses one of its items as a click would, closes it
// without a choice, and presses a window's menu bar button.
//
// Functions added to the window testing module (injected_window_messages.h) by
// AddInjectedMenuFunctions():
//   getOpenMenu()                  {items: [{label, type, checked, enabled}], x, y} of the menu
//                                  that opened last and is still open; null when none is
//   chooseOpenMenuItem(path)       chooses the item whose labels from the open menu's top are
//                                  `path` (an array, or one label); false when no visible item
//                                  has them; the menu closes
//   closeOpenMenu()                closes the open menu without a choice
//   pressMenuBarButton(id, index)  presses the menu bar button at `index` of the window of `id`
//                                  (its submenu opens, or its command runs); false when the
//                                  window shows no such button
// Labels are given without their mnemonic markers.
//
// Threading: the main process's UI thread, which runs the main script.
#ifndef SRC_PLATFORM_WIN_TESTING_INJECTED_MENU_CHOICES_H_
#define SRC_PLATFORM_WIN_TESTING_INJECTED_MENU_CHOICES_H_

#include <v8.h>

namespace brindlex::testing {

void AddInjectedMenuFunctions(v8::Isolate* isolate, v8::Local<v8::Object> exports);

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_INJECTED_MENU_CHOICES_H_
