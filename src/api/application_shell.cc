/*
 * Carries script calls about shell integration to the entries of the installed ApplicationPlatform
 * and turns the answers into script values. Arguments become native structs first, either inside
 * the functions or through the Converter specializations at the end. An entry is tested for null
 * before it is called, and a null one yields a fallback such as false, an empty string or a
 * rejected promise. The badge count is the exception: it goes to the controller, not to the
 * platform.
 */
#include "src/api/application_shell.h"

#include <utility>

#include "engine/base/logging.h"
#include "src/api/application_names.h"
#include "src/api/application_object.h"
#include "src/api/application_platform.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_list_converter.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/value_converter.h"
#include "src/browser/application_record_converter.h"

namespace brindlex {

namespace {

// The program that the protocol-client entries name after the scheme: an optional path, then an
// optional array of argument strings. Values of other types are passed over, so the running
// executable (or no arguments) stands in for them.
ProtocolClientProgram ProgramFromArguments(v8_helpers::Arguments* arguments) {
  // Starts with an empty path and no arguments, and either early return below leaves the remaining
  // fields that way.
  ProtocolClientProgram program;
  v8::Local<v8::Value> path = arguments->PeekNext();
  if (path.IsEmpty())
    return program;
  // PeekNext() leaves the value in place, so it is skipped here, before its type is known. A path
  // of the wrong type therefore still uses up its position: after the scheme, null and ["--x"]
  // give an empty program with the one argument "--x".
  arguments->Skip();
  if (path->IsString())
    v8_helpers::Converter<std::u16string>::FromV8(arguments->isolate(), path, &program.program);
  v8::Local<v8::Value> list = arguments->PeekNext();
  if (list.IsEmpty())
    return program;
  arguments->Skip();
  // The arguments are all or nothing: if the conversion fails, whatever it had already stored is
  // dropped rather than registered as a shortened command line.
  if (!list->IsArray() || !Utf16ListFromValue(arguments->isolate(), list, &program.arguments))
    program.arguments.clear();
  return program;
}

}  // namespace

std::string_view JumpListResultToScript(int32_t result) {
  // The code is an index into the text table, so the order of the texts must follow the numeric
  // codes. Codes can come straight from the platform's append step; one that is negative or past
  // the end gives an empty view instead of an out-of-bounds read.
  if (result < 0 || static_cast<size_t>(result) >= std::size(kJumpListResultTexts))
    return std::string_view();
  return kJumpListResultTexts[result];
}

void RecentDocumentAdd(LifecycleController* controller, const base::FilePath& path) {
  if (auto add = GetApplicationPlatform().add_recent_document)
    add(path);
}

void RecentDocumentsClear(LifecycleController* controller) {
  if (auto clear = GetApplicationPlatform().clear_recent_documents)
    clear();
}

bool ProtocolClientIsDefault(LifecycleController* controller,
                             const std::string& protocol,
                             v8_helpers::Arguments* arguments) {
  // The arguments are consumed before the entry is looked up, so they are read in the same way
  // whether or not the platform has one.
  const ProtocolClientProgram program = ProgramFromArguments(arguments);
  auto is_client = GetApplicationPlatform().is_protocol_client;
  // The && stops at a null pointer, which answers false without a call.
  return is_client && is_client(protocol, program);
}

bool ProtocolClientRemoveDefault(LifecycleController* controller,
                                 const std::string& protocol,
                                 v8_helpers::Arguments* arguments) {
  const ProtocolClientProgram program = ProgramFromArguments(arguments);
  auto remove = GetApplicationPlatform().remove_protocol_client;
  return remove && remove(protocol, program);
}

bool ProtocolClientSetDefault(LifecycleController* controller,
                              const std::string& protocol,
                              v8_helpers::Arguments* arguments) {
  const ProtocolClientProgram program = ProgramFromArguments(arguments);
  auto set = GetApplicationPlatform().set_protocol_client;
  return set && set(protocol, program);
}

v8::Local<v8::Value> ProtocolHandlerInfo(LifecycleController* controller,
                                         v8::Isolate* isolate,
                                         const std::string& url) {
  ScriptPromise promise(isolate);
  // The handle is taken before the promise is moved away at the end, and every path returns this
  // same handle.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // Without a lookup entry this stays empty and so takes the same rejection as a URL for which the
  // system names no program.
  ProtocolApplication application;
  if (auto lookup = GetApplicationPlatform().protocol_application)
    application = lookup(url);
  // The program is checked before the name, so when both are empty the script gets the error about
  // the program.
  if (application.program.empty()) {
    promise.RejectWithMessage(kNoProtocolProgramError);
    return handle;
  }
  if (application.name.empty()) {
    promise.RejectWithMessage(kNoProtocolNameError);
    return handle;
  }
  GetApplicationObject()->ResolveWithProtocolApplication(std::move(promise), application);
  return handle;
}

std::u16string ProtocolHandlerName(LifecycleController* controller, const std::string& url) {
  auto lookup = GetApplicationPlatform().protocol_application;
  // Unlike ProtocolHandlerInfo(), this reports no error: a null entry and a handler without a
  // display name both give an empty string.
  return lookup ? lookup(url).name : std::u16string();
}

bool SetTaskbarBadge(LifecycleController* controller, v8_helpers::Arguments* arguments) {
  int32_t count = 0;
  // A missing or unconvertible argument counts as 0, whatever the failed read left in the
  // variable.
  if (!arguments->GetNext(&count))
    count = 0;
  controller->SetTaskbarBadge(count);
  // The count is kept (getBadgeCount reads it back), but no taskbar here draws a badge: saying
  // true would report as shown what the user never sees.
  return false;
}

v8::Local<v8::Object> GetLoginItemSettings(ApplicationObject* application,
                                           v8_helpers::Arguments* arguments) {
  // The script's options are laid over the defaults and passed to the reader, whose answer then
  // replaces the whole struct. With no reader, the script gets these same settings back.
  LoginItemSettings settings;
  if (v8::Local<v8::Value> options = arguments->PeekNext(); !options.IsEmpty()) {
    arguments->Skip();
    LoginItemSettingsFromValue(arguments->isolate(), options, &settings);
  }
  if (auto read = GetApplicationPlatform().read_login_item_settings)
    settings = read(settings);
  return LoginItemSettingsToScript(arguments->isolate(), settings);
}

void ApplyLoginItemSettings(LifecycleController* controller, LoginItemSettingsArgument settings) {
  // The function returns nothing to the script, so the log is the only sign that the settings went
  // nowhere.
  if (auto apply = GetApplicationPlatform().apply_login_item_settings)
    apply(settings.settings);
  else
    LOG(WARNING) << "login items are not written on this platform";
}

bool EmojiPanelSupported(LifecycleController* controller) {
  auto supported = GetApplicationPlatform().emoji_panel_supported;
  return supported && supported();
}

void EmojiPanelShow(LifecycleController* controller) {
  if (auto show = GetApplicationPlatform().show_emoji_panel)
    show();
}

void AboutPanelOptionsSet(LifecycleController* controller, NativeDictionaryArgument options) {
  // The options are held by value, so their dictionary can be moved to the platform without a
  // copy.
  if (auto set = GetApplicationPlatform().set_about_panel_options)
    set(std::move(options.dictionary));
}

void AboutPanelShow(LifecycleController* controller) {
  if (auto show = GetApplicationPlatform().show_about_panel)
    show();
}

bool SetTaskbarTasks(LifecycleController* controller, UserTaskList tasks) {
  auto set = GetApplicationPlatform().set_user_tasks;
  return set && set(tasks.tasks);
}

v8::Local<v8::Value> GetJumpListSettings(ApplicationObject* application, v8::Isolate* isolate) {
  int min_slots = kDefaultJumpListMinSlots;
  std::vector<JumpListItem> removed;
  auto read = GetApplicationPlatform().read_jump_list;
  // A missing entry and a refused session are handled alike. Both outputs are reset, because the
  // call may have written to them before it answered false.
  if (!read || !read(&min_slots, &removed)) {
    LOG(ERROR) << kJumpListBeginFailedLog;
    min_slots = kDefaultJumpListMinSlots;
    removed.clear();
  }
  ScriptDictionary settings = ScriptDictionary::CreateEmpty(isolate);
  settings.Set(kJumpListMinItemsKey, min_slots);
  v8::Local<v8::Value> items = JumpListItemsToScriptArray(isolate, removed);
  // The conversion can give an empty handle; an empty array takes its place so that the script
  // finds an array under this key.
  settings.Set(kJumpListRemovedItemsKey,
               items.IsEmpty() ? v8::Local<v8::Value>(v8::Array::New(isolate)) : items);
  return settings.GetHandle();
}

std::string SetJumpList(ApplicationObject* application,
                        v8::Isolate* isolate,
                        v8::Local<v8::Value> categories) {
  std::vector<JumpListCategory> list;
  // Null and undefined both ask for the list to be deleted; other values must convert to
  // categories.
  const bool remove = categories->IsNullOrUndefined();
  if (!remove && !JumpListCategoriesFromScriptArray(isolate, categories, &list)) {
    // The platform has not been called yet, so the existing jump list is untouched. The text
    // returned below only satisfies the return type, since the pending exception is what the
    // script sees.
    isolate->ThrowException(
        v8::Exception::Error(v8_helpers::StringToV8(isolate, kJumpListArgumentError)));
    return std::string(
        JumpListResultToScript(static_cast<int32_t>(JumpListResult::kArgumentError)));
  }
  const ApplicationPlatform& platform = GetApplicationPlatform();
  // Holds unless a branch below replaces it, so a null entry, a failed deletion and a session that
  // did not begin all report the generic error.
  int32_t result = static_cast<int32_t>(JumpListResult::kGenericError);
  if (remove) {
    if (platform.delete_jump_list && platform.delete_jump_list())
      result = static_cast<int32_t>(JumpListResult::kSuccess);
  } else if (platform.replace_jump_list) {
    const JumpListReplacement replacement = platform.replace_jump_list(list);
    if (replacement.began) {
      // The append step's code comes first. If it is success but the commit failed, the result
      // becomes the generic error; if it is a failure, that more specific code is kept whether or
      // not the commit went through.
      result = replacement.append_result;
      if (!replacement.committed) {
        LOG(ERROR) << kJumpListCommitFailedLog;
        if (result == static_cast<int32_t>(JumpListResult::kSuccess))
          result = static_cast<int32_t>(JumpListResult::kGenericError);
      }
    }
  }
  return std::string(JumpListResultToScript(result));
}

}  // namespace brindlex

namespace v8_helpers {

// Fills the list that SetTaskbarTasks() passes on to the platform.
bool Converter<brindlex::UserTaskList>::FromV8(v8::Isolate* isolate,
                                               v8::Local<v8::Value> value,
                                               brindlex::UserTaskList* out) {
  return brindlex::UserTaskListFromScriptArray(isolate, value, &out->tasks);
}

// Hands the conversion's success back to the caller, whereas GetLoginItemSettings() carries on
// regardless of it.
bool Converter<brindlex::LoginItemSettingsArgument>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    brindlex::LoginItemSettingsArgument* out) {
  return brindlex::LoginItemSettingsFromValue(isolate, value, &out->settings);
}

// Builds the native dictionary that AboutPanelOptionsSet() later moves out, so the wrapper owns it
// until then.
bool Converter<brindlex::NativeDictionaryArgument>::FromV8(
    v8::Isolate* isolate,
    v8::Local<v8::Value> value,
    brindlex::NativeDictionaryArgument* out) {
  return brindlex::ScriptToNativeDictionary(isolate, value, &out->dictionary);
}

}  // namespace v8_helpers
