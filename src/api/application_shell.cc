#include "src/api/application_shell.h"

#include <utility>

#include "engine/base/logging.h"
#include "src/api/application_names.h"
#include "src/api/application_object.h"
#include "src/api/application_platform.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/value_converter.h"
#include "src/browser/application_record_converter.h"

namespace brindlex {

namespace {

// The platform's jump-list session for the application's user model id.
// TODO: the shell's destination list; until it exists every session is refused, as the shell
// refuses one it cannot open.
bool JumpListBegin(int* min_slots, std::vector<JumpListItem>* removed) {
  return false;
}

}  // namespace

std::string_view JumpListResultToScript(int32_t result) {
  if (result < 0 || static_cast<size_t>(result) >= std::size(kJumpListResultTexts))
    return std::string_view();
  return kJumpListResultTexts[result];
}

// TODO: the shell's recent-documents list (the platform layer's recent-documents operations).
void RecentDocumentAdd(LifecycleController* controller, const base::FilePath& path) {}
void RecentDocumentsClear(LifecycleController* controller) {}

// TODO: the per-user protocol registration of the platform layer; until then the application is
// the default client of no protocol and cannot become one.
bool ProtocolClientIsDefault(LifecycleController* controller,
                             const std::string& protocol,
                             v8_helpers::Arguments* arguments) {
  return false;
}

bool ProtocolClientRemoveDefault(LifecycleController* controller,
                                 const std::string& protocol,
                                 v8_helpers::Arguments* arguments) {
  return false;
}

bool ProtocolClientSetDefault(LifecycleController* controller,
                              const std::string& protocol,
                              v8_helpers::Arguments* arguments) {
  return false;
}

// TODO: the platform layer's protocol-handler lookup.
v8::Local<v8::Value> ProtocolHandlerInfo(LifecycleController* controller,
                                         v8::Isolate* isolate,
                                         const std::string& url) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.RejectWithMessage(kNoProtocolHandlerError);
  return handle;
}

std::u16string ProtocolHandlerName(LifecycleController* controller, const std::string& url) {
  return std::u16string();
}

bool SetTaskbarBadge(LifecycleController* controller, v8_helpers::Arguments* arguments) {
  int32_t count = 0;
  if (!arguments->GetNext(&count))
    count = 0;
  // TODO: the taskbar button's overlay icon (the number under 100, an overflow text above).
  controller->set_badge_count(count);
  return true;
}

v8::Local<v8::Object> GetLoginItemSettings(ApplicationObject* application,
                                           v8_helpers::Arguments* arguments) {
  LoginItemSettings settings;
  if (v8::Local<v8::Value> options = arguments->PeekNext(); !options.IsEmpty()) {
    arguments->Skip();
    LoginItemSettingsFromValue(arguments->isolate(), options, &settings);
  }
  // TODO: the platform layer's read of the login entries (the user's Run key); until then the
  // application starts at no login and has no launch entry.
  return LoginItemSettingsToScript(arguments->isolate(), settings);
}

void ApplyLoginItemSettings(LifecycleController* controller, LoginItemSettingsArgument settings) {
  // TODO: the platform layer's write of the login entry.
  LOG(WARNING) << "login items are not written on this platform yet";
}

// TODO: the system's emoji panel; this platform has none.
bool EmojiPanelSupported(LifecycleController* controller) {
  return false;
}

void EmojiPanelShow(LifecycleController* controller) {}

void AboutPanelOptionsSet(LifecycleController* controller, NativeDictionaryArgument options) {
  if (auto set = GetApplicationPlatform().set_about_panel_options)
    set(std::move(options.dictionary));
}

void AboutPanelShow(LifecycleController* controller) {
  if (auto show = GetApplicationPlatform().show_about_panel)
    show();
}

bool SetTaskbarTasks(LifecycleController* controller, UserTaskList tasks) {
  // TODO: the taskbar's task list (the shell's destination list); refused until it exists.
  return false;
}

v8::Local<v8::Value> GetJumpListSettings(ApplicationObject* application, v8::Isolate* isolate) {
  int min_slots = 10;
  std::vector<JumpListItem> removed;
  if (!JumpListBegin(&min_slots, &removed)) {
    LOG(ERROR) << kJumpListBeginFailedLog;
    min_slots = 10;
    removed.clear();
  }
  ScriptDictionary settings = ScriptDictionary::CreateEmpty(isolate);
  settings.Set(kJumpListMinItemsKey, min_slots);
  v8::Local<v8::Value> items = JumpListItemsToScriptArray(isolate, removed);
  settings.Set(kJumpListRemovedItemsKey,
               items.IsEmpty() ? v8::Local<v8::Value>(v8::Array::New(isolate)) : items);
  return settings.GetHandle();
}

std::string SetJumpList(ApplicationObject* application,
                        v8::Isolate* isolate,
                        v8::Local<v8::Value> categories) {
  std::vector<JumpListCategory> list;
  const bool remove = categories->IsNullOrUndefined();
  if (!remove && !JumpListCategoriesFromScriptArray(isolate, categories, &list)) {
    isolate->ThrowException(
        v8::Exception::Error(v8_helpers::StringToV8(isolate, kJumpListArgumentError)));
    return std::string(
        JumpListResultToScript(static_cast<int32_t>(JumpListResult::kArgumentError)));
  }
  // TODO: delete the shell's destination list, or replace it through a session (appending the
  // categories, committing, kJumpListCommitFailedLog when that fails); both fail until it exists.
  return std::string(JumpListResultToScript(static_cast<int32_t>(JumpListResult::kGenericError)));
}

}  // namespace brindlex

namespace v8_helpers {

bool Converter<brindlex::UserTaskList>::FromV8(v8::Isolate* isolate,
                                               v8::Local<v8::Value> value,
                                               brindlex::UserTaskList* out) {
  return brindlex::UserTaskListFromScriptArray(isolate, value, &out->tasks);
}

bool Converter<brindlex::LoginItemSettingsArgument>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    brindlex::LoginItemSettingsArgument* out) {
  return brindlex::LoginItemSettingsFromValue(isolate, value, &out->settings);
}

bool Converter<brindlex::NativeDictionaryArgument>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    brindlex::NativeDictionaryArgument* out) {
  return brindlex::ScriptToNativeDictionary(isolate, value, &out->dictionary);
}

}  // namespace v8_helpers
