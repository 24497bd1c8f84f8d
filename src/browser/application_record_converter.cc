/*
 * Converts between script values and the C++ records for login items, jump lists and user tasks,
 * and turns integrity levels and termination statuses into text. Reading goes from the outside in:
 * a list hands each element to its converter, which wraps it in a ScriptDictionary and reads it
 * key by key, and a category reads its items the same way. Required keys decide the result, while
 * a failed read of an optional key is ignored. Writing builds a new dictionary for each record.
 * The key constants are shared by both directions, so that what is written can be read back.
 */
#include "src/browser/application_record_converter.h"

#include <array>
#include <string>

#include "engine/base/logging.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_list_converter.h"

namespace brindlex {

namespace {

constexpr std::string_view kTypeKey = "type";
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kPathKey = "path";
constexpr std::string_view kArgsKey = "args";
constexpr std::string_view kItemsKey = "items";
constexpr std::string_view kProgramKey = "program";
constexpr std::string_view kTitleKey = "title";
constexpr std::string_view kIconPathKey = "iconPath";
constexpr std::string_view kIconIndexKey = "iconIndex";
constexpr std::string_view kDescriptionKey = "description";
constexpr std::string_view kWorkingDirectoryKey = "workingDirectory";
constexpr std::string_view kEnabledKey = "enabled";
constexpr std::string_view kScopeKey = "scope";
// A user task's arguments: a longer key than a jump-list task's.
constexpr std::string_view kUserTaskArgumentsKey = "arguments";
// Pins the lengths of four keys, for example 9 for both "iconIndex" and "arguments", so an edit
// that changes one of these lengths stops the build.
static_assert(kScopeKey.size() == 5 && kUserTaskArgumentsKey.size() == 9 &&
              kIconIndexKey.size() == 9 && kEnabledKey.size() == 7);

// The entries must stay in alphabetical order, which the assertion below enforces; a new name goes
// in its sorted place, not at the end.
constexpr auto kCategoryTypeNames = std::to_array<NamedValue<JumpListCategoryType>>({
    {"custom", JumpListCategoryType::kCustom},
    {"frequent", JumpListCategoryType::kFrequent},
    {"recent", JumpListCategoryType::kRecent},
    {"tasks", JumpListCategoryType::kTasks},
});
static_assert(IsSortedByName(kCategoryTypeNames));

constexpr auto kItemTypeNames = std::to_array<NamedValue<JumpListItemType>>({
    {"file", JumpListItemType::kFile},
    {"separator", JumpListItemType::kSeparator},
    {"task", JumpListItemType::kTask},
});
static_assert(IsSortedByName(kItemTypeNames));

// Indexed by the numeric value of ProcessIntegrityLevel, so the order is part of the meaning: 0 is
// "unknown" and 4 is "high".
constexpr auto kIntegrityLevelNames =
    std::to_array<std::string_view>({"unknown", "untrusted", "low", "medium", "high"});

// By the engine's termination status numbers.
constexpr auto kTerminationStatusTexts =
    std::to_array<std::string_view>({"clean-exit", "abnormal-exit", "killed", "crashed",
                                     "still-running", "launch-failed", "oom", "integrity-failure"});

// False both for a missing type and for a name that is not in the table. JumpListCategoryFromValue
// treats the two alike and derives the type from the category's name.
bool ReadCategoryType(const ScriptDictionary& dictionary, JumpListCategoryType* type) {
  v8::Local<v8::Value> value;
  return dictionary.Get(kTypeKey, &value) &&
         LookupEnumByName(dictionary.isolate(), value, kCategoryTypeNames, type);
}

// Unlike for a category, a false result here has no fallback: JumpListItemFromValue refuses the
// item.
bool ReadItemType(const ScriptDictionary& dictionary, JumpListItemType* type) {
  v8::Local<v8::Value> value;
  return dictionary.Get(kTypeKey, &value) &&
         LookupEnumByName(dictionary.isolate(), value, kItemTypeNames, type);
}

// A wide text (arguments, titles, descriptions) as the file-path family reads it: it keeps every
// character.
bool ReadWideText(const ScriptDictionary& dictionary, std::string_view key, std::string* out) {
  v8::Local<v8::Value> value;
  return dictionary.Get(key, &value) && FilePathFromStringValue(dictionary.isolate(), value, out);
}

// Reads the task form of an item whose type has been read already. On failure `item` may be partly
// filled, so the caller has to discard it.
bool ReadTask(const ScriptDictionary& dictionary, JumpListItem* item) {
  if (!dictionary.Get(kProgramKey, &item->path) ||
      !ReadWideText(dictionary, kTitleKey, &item->title))
    return false;
  // An icon path that was read makes the index required, and null counts as a path here:
  // {iconPath: null} alone is refused, with iconIndex: 0 it is accepted. Without an icon path the
  // index is not looked at.
  if (dictionary.Get(kIconPathKey, &item->icon_path) &&
      !dictionary.Get(kIconIndexKey, &item->icon_index)) {
    return false;
  }
  // The results of these three reads are dropped on purpose: a missing or unsuitable value does
  // not make the task invalid.
  ReadWideText(dictionary, kArgsKey, &item->arguments);
  ReadWideText(dictionary, kDescriptionKey, &item->description);
  dictionary.Get(kWorkingDirectoryKey, &item->working_dir);
  return true;
}

// The same rules as ReadTask with two differences: the script form has no type key, so the type is
// set here, and the arguments come from "arguments"; an "args" key is ignored.
bool UserTaskFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, JumpListItem* task) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  task->type = JumpListItemType::kTask;
  if (!dictionary.Get(kProgramKey, &task->path) ||
      !ReadWideText(dictionary, kTitleKey, &task->title)) {
    return false;
  }
  if (dictionary.Get(kIconPathKey, &task->icon_path) &&
      !dictionary.Get(kIconIndexKey, &task->icon_index)) {
    return false;
  }
  ReadWideText(dictionary, kUserTaskArgumentsKey, &task->arguments);
  ReadWideText(dictionary, kDescriptionKey, &task->description);
  dictionary.Get(kWorkingDirectoryKey, &task->working_dir);
  return true;
}

// Element writer for ScriptArrayFromList. The order of the Set calls is the order in which scripts
// enumerate the keys.
v8::Local<v8::Value> LaunchEntryToScript(v8::Isolate* isolate, const LaunchEntry& entry) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kPathKey, entry.path);
  dictionary.Set(kNameKey, entry.name);
  dictionary.Set(kArgsKey, entry.args);
  dictionary.Set(kScopeKey, entry.scope);
  dictionary.Set(kEnabledKey, entry.enabled);
  return dictionary.GetHandle();
}

}  // namespace

bool LoginItemSettingsFromValue(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                LoginItemSettings* settings) {
  ScriptDictionary options(isolate);
  if (!DictionaryFromValue(isolate, value, &options))
    return false;
  // No result is checked, so a key of the wrong type is treated like a missing one: {path: 7} is
  // accepted and the path stays as the caller set it.
  options.Get("openAtLogin", &settings->open_at_login);
  options.Get("openAsHidden", &settings->open_as_hidden);
  options.Get(kPathKey, &settings->path);
  options.Get(kArgsKey, &settings->args);
  options.Get(kEnabledKey, &settings->enabled);
  options.Get(kNameKey, &settings->name);
  return true;
}

v8::Local<v8::Object> LoginItemSettingsToScript(v8::Isolate* isolate,
                                                const LoginItemSettings& settings) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set("openAtLogin", settings.open_at_login);
  dictionary.Set("openAsHidden", settings.open_as_hidden);
  dictionary.Set("restoreState", settings.restore_state);
  dictionary.Set("wasOpenedAtLogin", settings.was_opened_at_login);
  dictionary.Set("wasOpenedAsHidden", settings.was_opened_as_hidden);
  v8::Local<v8::Value> entries =
      ScriptArrayFromList(isolate, settings.launch_items, &LaunchEntryToScript);
  // An empty handle means that the array could not be built, and the key is then left out. Having
  // no entries is different: that gives an empty array.
  if (!entries.IsEmpty())
    dictionary.Set("launchItems", entries);
  dictionary.Set("executableWillLaunchAtLogin", settings.executable_will_launch_at_login);
  return dictionary.GetHandle();
}

bool UserTaskListFromScriptArray(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 std::vector<JumpListItem>* tasks) {
  return ListFromScriptArray(isolate, value, &UserTaskFromValue, tasks);
}

bool JumpListCategoriesFromScriptArray(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       std::vector<JumpListCategory>* categories) {
  return ListFromScriptArray(isolate, value, &JumpListCategoryFromValue, categories);
}

// The name is read first because it takes part in choosing the type. With `name` empty at the
// start, {name: "Work", items: []} becomes a custom category and {items: []} the tasks category. A
// false result can leave `category` partly filled.
bool JumpListCategoryFromValue(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               JumpListCategory* category) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  // A name given but empty would show an untitled category.
  if (ReadWideText(dictionary, kNameKey, &category->name) && category->name.empty())
    return false;
  if (ReadCategoryType(dictionary, &category->type)) {
    // These two kinds take no items from the script, so "items" is not even read: {type:
    // "frequent", items: 5} is valid.
    if (category->type == JumpListCategoryType::kFrequent ||
        category->type == JumpListCategoryType::kRecent) {
      return true;
    }
  } else {
    // Also reached with an unknown type, so {type: "nope", name: "N", items: []} gives a custom
    // category and no error.
    category->type =
        category->name.empty() ? JumpListCategoryType::kTasks : JumpListCategoryType::kCustom;
  }
  v8::Local<v8::Value> items;
  // Tasks and custom categories need an items array; it may be empty, but one bad item in it
  // refuses the category.
  return dictionary.Get(kItemsKey, &items) &&
         JumpListItemVectorFromScriptArray(isolate, items, &category->items);
}

bool JumpListItemVectorFromScriptArray(v8::Isolate* isolate,
                                       v8::Local<v8::Value> value,
                                       std::vector<JumpListItem>* items) {
  return ListFromScriptArray(isolate, value, &JumpListItemFromValue, items);
}

bool JumpListItemFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, JumpListItem* item) {
  ScriptDictionary dictionary(isolate);
  if (!DictionaryFromValue(isolate, value, &dictionary))
    return false;
  if (!ReadItemType(dictionary, &item->type))
    return false;
  // The type decides which keys are read at all; a file item with a stray "program" of any type is
  // still valid.
  switch (item->type) {
    case JumpListItemType::kFile:
      return dictionary.Get(kPathKey, &item->path);
    case JumpListItemType::kSeparator:
      return true;
    case JumpListItemType::kTask:
      return ReadTask(dictionary, item);
  }
  // Reached only if the type holds none of the three values above.
  return false;
}

v8::Local<v8::Value> JumpListItemsToScriptArray(v8::Isolate* isolate,
                                                const std::vector<JumpListItem>& items) {
  // The lambda turns the Local<Object> of JumpListItemToValue into the Local<Value> that the list
  // writer's callback returns.
  return ScriptArrayFromList(isolate, items, [](v8::Isolate* isolate, const JumpListItem& item) {
    return v8::Local<v8::Value>(JumpListItemToValue(isolate, item));
  });
}

// Writes the keys that belong to the item's type, so a title set on a file item is dropped and a
// separator has only its type. A task gets all its keys, empty ones included; iconIndex always
// goes with iconPath, as reading a task back requires.
v8::Local<v8::Object> JumpListItemToValue(v8::Isolate* isolate, const JumpListItem& item) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kTypeKey, NameOfValue(kItemTypeNames, item.type).value_or(""));
  if (item.type == JumpListItemType::kTask) {
    dictionary.Set(kProgramKey, item.path);
    dictionary.Set(kArgsKey, FilePathToValue(isolate, item.arguments));
    dictionary.Set(kTitleKey, FilePathToValue(isolate, item.title));
    dictionary.Set(kIconPathKey, item.icon_path);
    dictionary.Set(kIconIndexKey, item.icon_index);
    dictionary.Set(kDescriptionKey, FilePathToValue(isolate, item.description));
    dictionary.Set(kWorkingDirectoryKey, item.working_dir);
  } else if (item.type == JumpListItemType::kFile) {
    dictionary.Set(kPathKey, item.path);
  }
  return dictionary.GetHandle();
}

v8::Local<v8::String> EnumToScriptString4(v8::Isolate* isolate, ProcessIntegrityLevel level) {
  // The conversion to unsigned lets one comparison cover both ends: -1 becomes 4,294,967,295 and
  // fails the size check just as 5 does.
  const auto index = static_cast<uint32_t>(level);
  return v8_helpers::StringToV8(
      isolate, index < kIntegrityLevelNames.size() ? kIntegrityLevelNames[index] : "unknown");
}

v8::Local<v8::String> StatusCodeToText(v8::Isolate* isolate, int32_t status) {
  // As above, a negative status turns into a large index, so it is logged and gets the empty text
  // like 8 and beyond.
  const auto index = static_cast<uint32_t>(status);
  if (index >= kTerminationStatusTexts.size()) {
    LOG(ERROR) << "a termination status without a text: " << status;
    return v8::String::Empty(isolate);
  }
  return v8_helpers::StringToV8(isolate, kTerminationStatusTexts[index]);
}

}  // namespace brindlex
