// What the application object asks of the platform layer, which sits beside this folder: the
// executable's top installs the layer's entries with SetApplicationPlatform() before any script
// runs. An entry left null answers as the platform would when it cannot: a relaunch that does not
// start (false, logged), no preferred languages, an application user model id that is not set, no
// about panel.
//
// Threading: UI thread.
#ifndef SRC_API_APPLICATION_PLATFORM_H_
#define SRC_API_APPLICATION_PLATFORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values.h"

namespace brindlex {

struct ApplicationPlatform {
  // Starts the relauncher for `argv` (argv[0] the program), which waits for this process to end
  // and then starts `argv`; false when it could not start.
  bool (*relaunch)(const std::vector<std::string>& argv) = nullptr;
  // The user's preferred languages, most preferred first.
  std::vector<std::string> (*preferred_languages)() = nullptr;
  // Stores the process's application user model id; false when the system refuses it.
  bool (*set_app_user_model_id)(std::u16string_view id) = nullptr;
  // Replaces the about panel's stored options; shows the panel built from them (returns at once).
  void (*set_about_panel_options)(base::Value::Dict options) = nullptr;
  void (*show_about_panel)() = nullptr;
};

// Replaces the installed entries.
void SetApplicationPlatform(const ApplicationPlatform& platform);
const ApplicationPlatform& GetApplicationPlatform();

// The installed relauncher's answer; false (logged) for an empty vector or without one.
bool RelaunchApplication(const std::vector<std::string>& argv);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_PLATFORM_H_
