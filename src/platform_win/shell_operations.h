// The shell operations: opening a file or folder with its default handler, opening an external
// URL, showing an item selected in its folder, moving an item to the recycle bin, the default
// beep, and the recent-documents folder.
//
// The slow operations run on the process's shared single-threaded COM runner, one at a time in
// posting order, and answer through a reply on the thread that asked (the main thread). Results
// are texts: empty for success, else the error the script sees.
//
// What may be opened:
// - OpenPathAsync: an existing folder (with the folder handler) or an existing file that is not
//   a program (kExecutableExtensions, or a file the system may execute); anything else is
//   refused with kOpenPathRefusedError, a missing path fails with kOpenPathError.
// - OpenExternalAsync: a valid URL whose scheme is one of kExternalUrlSchemes; anything else is
//   refused with kOpenExternalRefusedError. The URL reaches its handler as one argument.
// - ShowItemInFolderAsync only shows the item in its folder; it never opens or runs it.
//
// Threading: the asynchronous operations on a thread with a task runner (the main thread);
// MoveItemToTrash blocks on whatever thread calls it, which must be in a COM apartment.
#ifndef SRC_PLATFORM_WIN_SHELL_OPERATIONS_H_
#define SRC_PLATFORM_WIN_SHELL_OPERATIONS_H_

#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"

namespace brindlex {

inline constexpr std::string_view kOpenPathError = "Failed to open path";
inline constexpr std::string_view kOpenPathRefusedError =
    "Refused to open a program; only documents and folders are opened";
inline constexpr std::string_view kOpenExternalErrorPrefix = "Failed to open: ";
inline constexpr std::string_view kOpenExternalRefusedError =
    "Refused to open: not a valid http, https or mailto URL";

inline constexpr std::string_view kTrashNoOperationError =
    "Failed to create FileOperation instance";
inline constexpr std::string_view kTrashFlagsError = "Failed to set operation flags";
inline constexpr std::string_view kTrashItemError = "Failed to parse path";
inline constexpr std::string_view kTrashSinkError = "Failed to make progress sink";
inline constexpr std::string_view kTrashDeleteError = "Failed to enqueue the delete command";
inline constexpr std::string_view kTrashPerformError = "Failed to perform delete operation";
inline constexpr std::string_view kTrashAbortQueryError = "Failed to read the aborted state";
inline constexpr std::string_view kTrashAbortedError = "Operation was aborted";

// The schemes an external URL may have.
inline constexpr std::string_view kExternalUrlSchemes[] = {"http", "https", "mailto"};
// Extensions of files that run as programs when opened (compared without case).
inline constexpr std::string_view kExecutableExtensions[] = {
    ".exe", ".com", ".bat", ".cmd", ".ps1",     ".vbs",     ".vbe", ".js",
    ".jse", ".wsf", ".wsh", ".msi", ".msc",     ".scr",     ".pif", ".cpl",
    ".hta", ".lnk", ".jar", ".sh",  ".desktop", ".appimage"};

// The key of the runtime's path provider that names the recent-documents folder.
inline constexpr int kRecentDocumentsPathKey = 11003;

struct OpenExternalOptions {
  // Not used here.
  bool activate = true;
  // The handler's working folder; empty for none.
  base::FilePath working_directory;
  bool log_usage = false;
};

using ShellResultCallback = base::OnceCallback<void(std::string error)>;

void OpenPathAsync(const base::FilePath& path, ShellResultCallback callback);
void OpenExternalAsync(std::string_view url,
                       const OpenExternalOptions& options,
                       ShellResultCallback callback);
void ShowItemInFolderAsync(const base::FilePath& path);
// False, with `*error` set, when the item did not go to the recycle bin; an item that cannot go
// there is never deleted for good.
bool MoveItemToTrash(const base::FilePath& path, std::string* error);
void PlayDefaultBeep();
// For kRecentDocumentsPathKey only: the user's recent-documents folder; false when it is not
// known.
bool RecentDocumentsPathProvider(int key, base::FilePath* path);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_SHELL_OPERATIONS_H_
