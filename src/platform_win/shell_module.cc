/*
 * Binds the shell functions to script: arguments and options are converted here, and the work is
 * handed to the shell operations and the link file code. RegisterShellModule puts the initialiser
 * into the built-in table, and InitializeShellModule sets the functions on the exports object.
 * Calls that return a promise take its handle first, because the promise itself then moves into
 * the reply callback that settles it. The shortcut calls finish before they return and report
 * through their result or a thrown error.
 */
#include "src/platform_win/shell_module.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/base/file_path.h"
#include "engine/base/location.h"
#include "engine/base/string_printf.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/tray_object_win.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/platform_win/shell_link_file.h"
#include "src/platform_win/shell_operations.h"
#include "src/startup/builtin_modules.h"
#include "winsys/com/com_task_runner.h"

namespace brindlex {
namespace {

// Texts count only as strings.
std::optional<std::u16string> ReadTextOption(const v8_helpers::Dictionary& options,
                                             std::string_view key) {
  // An absent key, a value that is not a string and a failed conversion all give nullopt, so
  // `args: 5` leaves the property unset instead of writing "5".
  std::optional<v8::Local<v8::Value>> value = options.GetIfPresent<v8::Local<v8::Value>>(key);
  std::u16string text;
  if (!value || !(*value)->IsString() ||
      !v8_helpers::ConvertFromV8(options.isolate(), *value, &text)) {
    return std::nullopt;
  }
  return text;
}

// Paths: null is the empty path.
std::optional<base::FilePath> ReadPathOption(const v8_helpers::Dictionary& options,
                                             std::string_view key) {
  std::optional<v8::Local<v8::Value>> value = options.GetIfPresent<v8::Local<v8::Value>>(key);
  base::FilePath path;
  // Null is tested first, so it skips the conversion and returns the still empty path. The
  // property then counts as given: `cwd: null` sets an empty working directory, while leaving
  // `cwd` out sets nothing.
  if (!value ||
      !((*value)->IsNull() || v8_helpers::ConvertFromV8(options.isolate(), *value, &path))) {
    return std::nullopt;
  }
  return path;
}

// False means that a TypeError is already pending in the isolate, so callers return at once
// without throwing again.
bool CheckAbsoluteLinkPath(v8::Isolate* isolate, const base::FilePath& path) {
  if (path.IsAbsolute())
    return true;
  ScriptErrorThrower(isolate).ThrowTypeError(kRelativeLinkPathError);
  return false;
}

// The identifier in its braced form; the all-zero one gives the empty text.
std::string GuidToText(const winsys::GUID& guid) {
  if (guid == winsys::GUID{})
    return std::string();
  std::string text = "{";
  for (size_t i = 0; i < guid.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 split the 16 bytes into groups of 4, 2, 2, 2 and 6, which
    // print as 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    text += base::StringPrintf("%02X", guid[i]);
  }
  return text + "}";
}

void ShowItemInFolder(const base::FilePath& path) {
  ShowItemInFolderAsync(path);
}

// The promise resolves in both outcomes, with the error text as its value and an empty text for
// success. OpenExternal and TrashItem reject instead.
v8::Local<v8::Promise> OpenPath(v8::Isolate* isolate, const base::FilePath& path) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  OpenPathAsync(path, base::BindOnce([](ScriptPromise promise,
                                        std::string error) { promise.ResolveWith(error); },
                                     std::move(promise)));
  return handle;
}

// The empty text is the success signal here, so a failure reported without a message would resolve
// the promise.
void SettleWithError(ScriptPromise promise, std::string error) {
  if (error.empty())
    promise.Resolve();
  else
    promise.RejectWithMessage(error);
}

v8::Local<v8::Promise> OpenExternal(v8_helpers::Arguments* args, const std::string& url) {
  OpenExternalOptions options;
  v8::Local<v8::Value> next = args->PeekNext();
  // The options are optional: with no further argument, or one that is not an object, the defaults
  // of OpenExternalOptions stay in force.
  if (!next.IsEmpty() && next->IsObject()) {
    const v8_helpers::Dictionary dictionary(args->isolate(), next.As<v8::Object>());
    options.activate = dictionary.GetIfPresent<bool>(kActivateKey).value_or(options.activate);
    options.working_directory =
        dictionary.GetIfPresent<base::FilePath>(kWorkingDirectoryKey).value_or(base::FilePath());
    options.log_usage = dictionary.GetIfPresent<bool>(kLogUsageKey).value_or(options.log_usage);
  }
  ScriptPromise promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  OpenExternalAsync(url, options, base::BindOnce(&SettleWithError, std::move(promise)));
  return handle;
}

// Trashing blocks on the file system, so it runs on the shell's COM thread, which the file
// operation needs anyway.
v8::Local<v8::Promise> TrashItem(v8::Isolate* isolate, const base::FilePath& path) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // The task and its reply share this string. The task writes it on the COM thread and the reply
  // reads it only after the task has ended, so no lock is needed. It stays empty when the item was
  // moved, which resolves the promise.
  auto error = std::make_shared<std::string>();
  winsys::CreateComSingleThreadTaskRunner()->PostTaskAndReply(
      FROM_HERE,
      base::BindOnce([](base::FilePath path,
                        std::shared_ptr<std::string> error) { MoveItemToTrash(path, error.get()); },
                     path, error),
      base::BindOnce(
          [](ScriptPromise promise, std::shared_ptr<std::string> error) {
            SettleWithError(std::move(promise), *error);
          },
          std::move(promise), error));
  return handle;
}

void Beep() {
  PlayDefaultBeep();
}

// Nullopt tells WriteShortcutLink that the value is not an operation. The empty string counts as
// create, and the match is case-sensitive, so "Update" gives nullopt.
std::optional<ShortcutOperation> ShortcutOperationFromValue(v8::Local<v8::Value> value) {
  if (value.IsEmpty() || !value->IsString())
    return std::nullopt;
  v8::String::Utf8Value text(v8::Isolate::GetCurrent(), value);
  const std::string_view name(*text, text.length());
  if (name.empty() || name == kCreateOperation)
    return ShortcutOperation::kCreateAlways;
  if (name == kReplaceOperation)
    return ShortcutOperation::kReplaceExisting;
  if (name == kUpdateOperation)
    return ShortcutOperation::kUpdateExisting;
  return std::nullopt;
}

ShellLinkProperties ReadShortcutOptions(const v8_helpers::Dictionary& options) {
  ShellLinkProperties properties;
  if (std::optional<base::FilePath> target = ReadPathOption(options, kLinkTargetKey))
    properties.set_target(std::move(*target));
  if (std::optional<base::FilePath> cwd = ReadPathOption(options, kLinkCwdKey))
    properties.set_working_directory(std::move(*cwd));
  if (std::optional<std::u16string> args = ReadTextOption(options, kLinkArgsKey))
    properties.set_arguments(std::move(*args));
  if (std::optional<std::u16string> description = ReadTextOption(options, kLinkDescriptionKey))
    properties.set_description(std::move(*description));
  // An icon counts only together with its index: `icon` without `iconIndex`, or the reverse,
  // leaves both out of the properties.
  if (std::optional<base::FilePath> icon = ReadPathOption(options, kLinkIconKey)) {
    if (std::optional<int32_t> index = options.GetIfPresent<int32_t>(kLinkIconIndexKey))
      properties.set_icon(std::move(*icon), *index);
  }
  if (std::optional<std::u16string> id = ReadTextOption(options, kLinkAppUserModelIdKey))
    properties.set_app_user_model_id(std::move(*id));
  // A text that yields no identifier is dropped without an error, and the other properties are
  // still written.
  if (std::optional<std::string> clsid =
          options.GetIfPresent<std::string>(kLinkToastActivatorKey)) {
    if (std::optional<winsys::GUID> guid = TrayGuidFromText(*clsid))
      properties.set_toast_activator_clsid(*guid);
  }
  return properties;
}

bool WriteShortcutLink(v8_helpers::Arguments* args, const base::FilePath& path) {
  ShortcutOperation operation = ShortcutOperation::kCreateAlways;
  // The operation may be left out, so the argument is consumed only when it names one. An unknown
  // name such as "move" stays in place and is what GetNext below is offered as the options object.
  if (std::optional<ShortcutOperation> named = ShortcutOperationFromValue(args->PeekNext())) {
    operation = *named;
    args->Skip();
  }
  v8::Local<v8::Object> options;
  if (!args->GetNext(&options)) {
    args->ThrowError();
    return false;
  }
  // False goes with a pending exception here and above. A link that could not be written also
  // returns false, but without throwing.
  if (!CheckAbsoluteLinkPath(args->isolate(), path))
    return false;
  return CreateOrUpdateShellLink(
      path, ReadShortcutOptions(v8_helpers::Dictionary(args->isolate(), options)), operation);
}

v8::Local<v8::Value> ReadShortcutLink(v8::Isolate* isolate, const base::FilePath& path) {
  if (!CheckAbsoluteLinkPath(isolate, path))
    return v8::Undefined(isolate);
  ShellLinkProperties properties;
  // Unlike a failed write, a failed read throws. Properties the link lacks keep their initial
  // values, so the object built below has all eight keys whatever the link holds.
  if (!ResolveShellLink(path, ShellLinkProperties::kAll, &properties)) {
    ScriptErrorThrower(isolate).ThrowError(kReadShortcutError);
    return v8::Undefined(isolate);
  }
  v8_helpers::Dictionary link = v8_helpers::Dictionary::CreateEmpty(isolate);
  link.Set(kLinkTargetKey, properties.target);
  link.Set(kLinkCwdKey, properties.working_directory);
  link.Set(kLinkArgsKey, properties.arguments);
  link.Set(kLinkDescriptionKey, properties.description);
  link.Set(kLinkIconKey, properties.icon);
  link.Set(kLinkIconIndexKey, properties.icon_index);
  link.Set(kLinkAppUserModelIdKey, properties.app_user_model_id);
  link.Set(kLinkToastActivatorKey, GuidToText(properties.toast_activator_clsid));
  return link.GetHandle();
}

}  // namespace

void InitializeShellModule(v8::Local<v8::Object> exports,
                           v8::Local<v8::Value> module,
                           v8::Local<v8::Context> context,
                           void* priv) {
  // Fills the caller's `exports` in place; the bound functions above keep no state between calls.
  v8_helpers::Dictionary dictionary(context->GetIsolate(), exports);
  SetScriptMethod(dictionary, kShowItemInFolderFunction, &ShowItemInFolder);
  SetScriptMethod(dictionary, kOpenPathFunction, &OpenPath);
  SetScriptMethod(dictionary, kOpenExternalFunction, &OpenExternal);
  SetScriptMethod(dictionary, kTrashItemFunction, &TrashItem);
  SetScriptMethod(dictionary, kBeepFunction, &Beep);
  SetScriptMethod(dictionary, kWriteShortcutLinkFunction, &WriteShortcutLink);
  SetScriptMethod(dictionary, kReadShortcutLinkFunction, &ReadShortcutLink);
}

void RegisterShellModule() {
  ProvideBuiltinModule(kShellModuleName, &InitializeShellModule);
}

}  // namespace brindlex
