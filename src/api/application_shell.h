// The application object's entries that belong to the desktop shell: recent documents, protocol
// clients and handlers, the taskbar badge, login items, the emoji and about panels, the user tasks
// and the jump list of the taskbar button. Each asks the platform layer (application_platform.h);
// where the layer has no such part yet, the entry gives the answer of a shell that refuses (false,
// an empty text, a rejected promise, a failed jump-list session), never a pretended success.
//
// The controller-bound entries take the lifecycle controller first (any receiver); the others
// take the application object. Script forms: docs/api/app.md, docs/api/application-records.md.
//
// Threading: UI thread, in a handle scope with a context entered.
#ifndef SRC_API_APPLICATION_SHELL_H_
#define SRC_API_APPLICATION_SHELL_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/values.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/browser/jump_list_entries.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/login_item_settings.h"

namespace brindlex {

class ApplicationObject;

// The minimum number of jump-list slots reported when the taskbar does not tell.
inline constexpr int kDefaultJumpListMinSlots = 10;

// The answer of setJumpList(), by its code; "" for any other code.
enum class JumpListResult : int32_t {
  kSuccess = 0,
  kArgumentError = 1,
  kGenericError = 2,
  kCustomCategorySeparatorError = 3,
  kMissingFileTypeRegistrationError = 4,
  kCustomCategoryAccessDeniedError = 5,
};
std::string_view JumpListResultToScript(int32_t result);

// A user-task list argument (UserTaskListFromScriptArray) and a login-item settings argument
// (LoginItemSettingsFromValue, over the defaults), as the invocation family converts them.
struct UserTaskList {
  std::vector<JumpListItem> tasks;
};
struct LoginItemSettingsArgument {
  LoginItemSettings settings;
};
// A native dictionary argument (ScriptToNativeDictionary).
struct NativeDictionaryArgument {
  base::Value::Dict dictionary;
};

// Recent documents.
void RecentDocumentAdd(LifecycleController* controller, const base::FilePath& path);
void RecentDocumentsClear(LifecycleController* controller);

// Protocol clients: (protocol, then the program's path and arguments, optional).
bool ProtocolClientIsDefault(LifecycleController* controller,
                             const std::string& protocol,
                             v8_helpers::Arguments* arguments);
bool ProtocolClientRemoveDefault(LifecycleController* controller,
                                 const std::string& protocol,
                                 v8_helpers::Arguments* arguments);
bool ProtocolClientSetDefault(LifecycleController* controller,
                              const std::string& protocol,
                              v8_helpers::Arguments* arguments);
// The application that handles `url`'s protocol: a promise of {icon, name, path}; its name
// (empty when none).
v8::Local<v8::Value> ProtocolHandlerInfo(LifecycleController* controller,
                                         v8::Isolate* isolate,
                                         const std::string& url);
std::u16string ProtocolHandlerName(LifecycleController* controller, const std::string& url);

// (optional count) Stores the count; 0 clears the badge. Answers false: nothing draws it here.
bool SetTaskbarBadge(LifecycleController* controller, v8_helpers::Arguments* arguments);

// Login items.
v8::Local<v8::Object> GetLoginItemSettings(ApplicationObject* application,
                                           v8_helpers::Arguments* arguments);
void ApplyLoginItemSettings(LifecycleController* controller, LoginItemSettingsArgument settings);

// Panels.
bool EmojiPanelSupported(LifecycleController* controller);
void EmojiPanelShow(LifecycleController* controller);
void AboutPanelOptionsSet(LifecycleController* controller, NativeDictionaryArgument options);
void AboutPanelShow(LifecycleController* controller);

// The taskbar button's user tasks and jump list.
bool SetTaskbarTasks(LifecycleController* controller, UserTaskList tasks);
// {minItems, removedItems}.
v8::Local<v8::Value> GetJumpListSettings(ApplicationObject* application, v8::Isolate* isolate);
// (null, undefined or an array of categories) The result's text.
std::string SetJumpList(ApplicationObject* application,
                        v8::Isolate* isolate,
                        v8::Local<v8::Value> categories);

}  // namespace brindlex

namespace v8_helpers {

template <>
struct Converter<brindlex::UserTaskList> {
  static constexpr std::string_view kExpected = "an array of tasks";
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, brindlex::UserTaskList* out);
};

template <>
struct Converter<brindlex::LoginItemSettingsArgument> {
  static constexpr std::string_view kExpected = "an object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::LoginItemSettingsArgument* out);
};

template <>
struct Converter<brindlex::NativeDictionaryArgument> {
  static constexpr std::string_view kExpected = "an object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::NativeDictionaryArgument* out);
};

}  // namespace v8_helpers

#endif  // SRC_API_APPLICATION_SHELL_H_
