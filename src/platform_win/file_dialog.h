// The system's file-open and file-save dialogs.
//
// The blocking forms run the dialog on the calling thread (the main thread, in its apartment) and
// return when it closes; they cannot tell a cancel from a failure. The asynchronous forms run the
// same blocking code on a dialog thread of their own (dialog_thread.h) and settle a promise on the
// main thread, never rejecting it: {canceled, filePaths} for open, {canceled, filePath} for save.
//
// The properties word means different things to the two dialogs:
//   open: 0x2 folders instead of files, 0x4 several items, 0x10 hidden items shown, 0x20 naming a
//         missing file offers to make it, 0x100 the choice stays out of the recent list;
//   save: 0x2 hidden items shown, 0x10 the choice stays out of the recent list.
// Other bits have no effect here.
//
// Threading: the blocking forms on the main thread; the asynchronous ones are called on the main
// thread and settle their promise there.
#ifndef SRC_PLATFORM_WIN_FILE_DIALOG_H_
#define SRC_PLATFORM_WIN_FILE_DIALOG_H_

#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "src/bindings/script_promise.h"
#include "src/browser/dialog_settings.h"
#include "winsys/dialogs/file_dialog.h"

namespace brindlex {

// The promise keys.
inline constexpr std::string_view kDialogCanceledKey = "canceled";
inline constexpr std::string_view kDialogFilePathsKey = "filePaths";
inline constexpr std::string_view kDialogFilePathKey = "filePath";

// The entry of the file-type list when the settings give no filters.
inline constexpr std::u16string_view kAllFilesFilterName = u"All Files";
inline constexpr std::u16string_view kAllFilesPattern = u"*.*";

// A result handed from the dialog thread to the main thread.
template <typename Paths>
struct DialogResultPaths {
  bool ok = false;
  Paths paths;
};

// Appends the chosen paths to `paths`; true when the user confirmed and every path was read.
// After a failure while reading, the paths read before it stay appended.
bool ShowOpenDialogSync(const FileDialogSettings& settings, std::vector<base::FilePath>* paths);
// Assigns the chosen path; false on cancel or failure, `path` untouched.
bool ShowSaveDialogSync(const FileDialogSettings& settings, base::FilePath* path);

void ShowOpenDialogAsync(const FileDialogSettings& settings, ScriptPromise promise);
void ShowSaveDialogAsync(const FileDialogSettings& settings, ScriptPromise promise);
// The save dialog on its dialog thread, answered to `reply` on the main thread with whether it was
// cancelled (or could not be shown) and the chosen path (empty then).
void ShowSaveDialogWithReply(
    const FileDialogSettings& settings,
    base::OnceCallback<void(bool canceled, const base::FilePath& path)> reply);

// Gives a made dialog the settings' file name, starting folder, title, confirming label and
// file-type list (with the first type that is not every file selected and its extension as the
// default extension). Results of the dialog's calls are not needed.
void ApplyFileDialogSettings(winsys::FileDialog* dialog, const FileDialogSettings& settings);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_FILE_DIALOG_H_
