// The shell module: scripts hand files and URLs to the system's shell (shell_operations.h) and
// write and read shortcut link files (shell_link_file.h).
//
//   const { shell } = require('brindlex');
//   await shell.openExternal('https://example.test/');    // rejects with the shell's message
//   const error = await shell.openPath('/home/me/report.pdf');   // '' once it opened
//   await shell.trashItem('/home/me/old.txt');
//   shell.writeShortcutLink('/home/me/Desktop/App.lnk', { target: process.execPath });
//   shell.readShortcutLink('/home/me/Desktop/App.lnk').target;
//
// Opening, showing and trashing run on the shell's COM thread and answer through promises
// (showItemInFolder answers nothing); the shortcut functions block on their file. A shortcut
// link's path must be absolute: a relative one would land wherever the process happens to run,
// so it throws kRelativeLinkPathError and no file is touched.
//
// Threading: the main thread; the promises settle there.
#ifndef SRC_PLATFORM_WIN_SHELL_MODULE_H_
#define SRC_PLATFORM_WIN_SHELL_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr char kShellModuleName[] = "brindlex_shell";

// Exports, in binding order.
inline constexpr std::string_view kShowItemInFolderFunction = "showItemInFolder";
inline constexpr std::string_view kOpenPathFunction = "openPath";
inline constexpr std::string_view kOpenExternalFunction = "openExternal";
inline constexpr std::string_view kTrashItemFunction = "trashItem";
inline constexpr std::string_view kBeepFunction = "beep";
inline constexpr std::string_view kWriteShortcutLinkFunction = "writeShortcutLink";
inline constexpr std::string_view kReadShortcutLinkFunction = "readShortcutLink";
static_assert(kShowItemInFolderFunction.size() == 16 && kOpenPathFunction.size() == 8 &&
              kOpenExternalFunction.size() == 12 && kTrashItemFunction.size() == 9 &&
              kWriteShortcutLinkFunction.size() == 17 && kReadShortcutLinkFunction.size() == 16);

// openExternal's options.
inline constexpr std::string_view kActivateKey = "activate";
inline constexpr std::string_view kWorkingDirectoryKey = "workingDirectory";
inline constexpr std::string_view kLogUsageKey = "logUsage";

// The shortcut's keys, in the order they are read and given back.
inline constexpr std::string_view kLinkTargetKey = "target";
inline constexpr std::string_view kLinkCwdKey = "cwd";
inline constexpr std::string_view kLinkArgsKey = "args";
inline constexpr std::string_view kLinkDescriptionKey = "description";
inline constexpr std::string_view kLinkIconKey = "icon";
inline constexpr std::string_view kLinkIconIndexKey = "iconIndex";
inline constexpr std::string_view kLinkAppUserModelIdKey = "appUserModelId";
inline constexpr std::string_view kLinkToastActivatorKey = "toastActivatorClsid";
static_assert(kLinkCwdKey.size() == 3 && kLinkIconIndexKey.size() == 9 &&
              kLinkDescriptionKey.size() == 11 && kLinkToastActivatorKey.size() == 19);

// writeShortcutLink's operations.
inline constexpr std::string_view kCreateOperation = "create";
inline constexpr std::string_view kReplaceOperation = "replace";
inline constexpr std::string_view kUpdateOperation = "update";
static_assert(kReplaceOperation.size() == 7);

inline constexpr std::string_view kReadShortcutError = "Failed to read shortcut link";
inline constexpr std::string_view kRelativeLinkPathError =
    "The shortcut link path must be absolute";
static_assert(kReadShortcutError.size() == 28);

void InitializeShellModule(v8::Local<v8::Object> exports,
                           v8::Local<v8::Value> module,
                           v8::Local<v8::Context> context,
                           void* priv);
// Gives the built-in module table the initialiser, for every process. Once, before the built-in
// modules are registered.
void RegisterShellModule();

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_SHELL_MODULE_H_
