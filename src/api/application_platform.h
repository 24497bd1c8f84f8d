// What the application object asks of the platform layer, which sits beside this folder: the
// executable's top installs the layer's entries with SetApplicationPlatform() before any script
// runs. An entry left null answers as the platform would when it cannot: a relaunch that does not
// start (false, logged), no preferred languages, an application user model id that is not set, no
// about panel, no recent-documents list, protocol registrations that fail and name no handler,
// login items that are neither read nor written, no emoji panel, and a taskbar that refuses every
// user-task and jump-list session.
//
// Threading: UI thread.
#ifndef SRC_API_APPLICATION_PLATFORM_H_
#define SRC_API_APPLICATION_PLATFORM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/values.h"
#include "src/browser/jump_list_entries.h"
#include "src/browser/login_item_settings.h"

namespace brindlex {

// The program registered as a URL scheme's handler: the running executable when `program` is
// empty, started with `arguments` and then the URL.
struct ProtocolClientProgram {
  std::u16string program;
  std::vector<std::u16string> arguments;
};

// The application that handles a URL's scheme: its program and its display name (each empty
// when the system cannot tell).
struct ProtocolApplication {
  base::FilePath program;
  std::u16string name;
};

// How a jump-list replacement went: whether the session began, the append step's code (0 when
// every category went in, else the code of the first failure) and whether the commit succeeded.
struct JumpListReplacement {
  bool began = false;
  int32_t append_result = 0;
  bool committed = false;
};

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

  // The shell's recent-documents list of the application.
  void (*add_recent_document)(const base::FilePath& path) = nullptr;
  void (*clear_recent_documents)() = nullptr;

  // The current user's registration of `program` as the handler of `scheme`; each answers false
  // when the scheme or the program cannot be registered.
  bool (*set_protocol_client)(const std::string& scheme,
                              const ProtocolClientProgram& program) = nullptr;
  bool (*is_protocol_client)(const std::string& scheme,
                             const ProtocolClientProgram& program) = nullptr;
  // True also when the scheme is registered to another program, which is left alone.
  bool (*remove_protocol_client)(const std::string& scheme,
                                 const ProtocolClientProgram& program) = nullptr;
  ProtocolApplication (*protocol_application)(const std::string& url) = nullptr;

  // Login items: the settings as the platform has them for the program `options` names; applies
  // `settings`.
  LoginItemSettings (*read_login_item_settings)(const LoginItemSettings& options) = nullptr;
  void (*apply_login_item_settings)(const LoginItemSettings& settings) = nullptr;

  bool (*emoji_panel_supported)() = nullptr;
  void (*show_emoji_panel)() = nullptr;

  // The taskbar button's user tasks (true when the new list was committed) and jump list: the
  // settings (false when the session was refused), a replacement, a deletion (true when done).
  bool (*set_user_tasks)(const std::vector<JumpListItem>& tasks) = nullptr;
  bool (*read_jump_list)(int* min_slots, std::vector<JumpListItem>* removed) = nullptr;
  JumpListReplacement (*replace_jump_list)(const std::vector<JumpListCategory>& categories) =
      nullptr;
  bool (*delete_jump_list)() = nullptr;
};

// Replaces the installed entries.
void SetApplicationPlatform(const ApplicationPlatform& platform);
const ApplicationPlatform& GetApplicationPlatform();

// The installed relauncher's answer; false (logged) for an empty vector or without one.
bool RelaunchApplication(const std::vector<std::string>& argv);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_PLATFORM_H_
