// The application's login-item settings: whether and how it starts when the user logs in, as
// scripts set them and the platform layer reads and writes them.
//
// Plain values: copies are deep (every text, list and entry).
//
// Threading: values; main thread.
#ifndef SRC_BROWSER_LOGIN_ITEM_SETTINGS_H_
#define SRC_BROWSER_LOGIN_ITEM_SETTINGS_H_

#include <string>
#include <vector>

namespace brindlex {

// One way the application is started at login: the platform's entry for it.
struct LaunchEntry {
  std::u16string name;
  std::u16string path;
  std::u16string scope;
  std::vector<std::u16string> args;
  bool enabled = true;

  bool operator==(const LaunchEntry&) const = default;
};

struct LoginItemSettings {
  // Reported to scripts as "openAtLogin", "openAsHidden", "restoreState", "wasOpenedAtLogin" and
  // "wasOpenedAsHidden" (docs/api/application-records.md).
  bool open_at_login = false;
  bool open_as_hidden = false;
  bool restore_state = false;
  bool was_opened_at_login = false;
  bool was_opened_as_hidden = false;
  // The program the entry starts, and its arguments.
  std::u16string path;
  std::vector<std::u16string> args;
  bool enabled = true;
  // The entry's name.
  std::u16string name;
  bool executable_will_launch_at_login = false;
  std::vector<LaunchEntry> launch_items;

  bool operator==(const LoginItemSettings&) const = default;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_LOGIN_ITEM_SETTINGS_H_
