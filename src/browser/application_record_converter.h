// The application object's records as scripts see them: login-item settings, jump-list
// categories and items, integrity levels and the texts of how a child process ended.
//
//   LoginItemSettings settings;                       // the defaults
//   if (!LoginItemSettingsFromValue(isolate, options, &settings))
//     return args->ThrowTypeError(...);               // not an object
//
// Script forms (docs/api/application-records.md):
//   login-item options  {openAtLogin, openAsHidden, path, args, enabled, name}, every key optional
//   jump-list category  {name, type: "custom" | "frequent" | "recent" | "tasks", items}
//   jump-list item      {type: "task" | "separator" | "file", ...}: a task has program, title
//                       (both required), iconPath with iconIndex (required with the path), args,
//                       description, workingDirectory; a file has path (required)
// A list is taken whole or not at all: one element that is not a valid category or item fails it
// and leaves the destination as it was. None of the readers throws.
//
// Threading: main thread of the main process, in a handle scope with a context entered.
#ifndef SRC_BROWSER_APPLICATION_RECORD_CONVERTER_H_
#define SRC_BROWSER_APPLICATION_RECORD_CONVERTER_H_

#include <v8.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "src/browser/jump_list_entries.h"
#include "src/browser/login_item_settings.h"
#include "src/browser/process_metric.h"

namespace brindlex {

// True when `value` is an object; the keys found are read into `settings`, the others keep the
// caller's values.
bool LoginItemSettingsFromValue(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                LoginItemSettings* settings);

// The settings read back, in their script form (docs/api/application-records.md): the five flags,
// launchItems (one object per entry) and executableWillLaunchAtLogin; the options' own path,
// args, enabled and name are not repeated at the top.
v8::Local<v8::Object> LoginItemSettingsToScript(v8::Isolate* isolate,
                                                const LoginItemSettings& settings);

// The user tasks of the taskbar button: an array of task objects ({program, title, arguments,
// description, workingDirectory, iconPath, iconIndex}), each a task item of the jump list. Taken
// whole or refused whole.
bool UserTaskListFromScriptArray(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 std::vector<JumpListItem>* tasks);

bool JumpListCategoriesFromScriptArray(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       std::vector<JumpListCategory>* categories);
bool JumpListCategoryFromValue(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               JumpListCategory* category);
bool JumpListItemVectorFromScriptArray(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       std::vector<JumpListItem>* items);
bool JumpListItemFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, JumpListItem* item);

// An array of item objects; an empty handle when one cannot be written.
v8::Local<v8::Value> JumpListItemsToScriptArray(v8::Isolate* isolate,
                                                const std::vector<JumpListItem>& items);
v8::Local<v8::Object> JumpListItemToValue(v8::Isolate* isolate, const JumpListItem& item);

// The integrity level's name: "untrusted", "low", "medium", "high", else "unknown".
v8::Local<v8::String> EnumToScriptString4(v8::Isolate* isolate, ProcessIntegrityLevel level);

// The text of a child process's termination status (the engine's numbers, 0 to 7): "clean-exit",
// "abnormal-exit", "killed", "crashed", "still-running", "launch-failed", "oom",
// "integrity-failure"; the empty text, reported as unexpected in the log, for any other number.
v8::Local<v8::String> StatusCodeToText(v8::Isolate* isolate, int32_t status);

}  // namespace brindlex

#endif  // SRC_BROWSER_APPLICATION_RECORD_CONVERTER_H_
