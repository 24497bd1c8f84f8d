// Where a download goes: the decisions of the session's download delegate that need no page.
//
// A download's target is, in this order: the path the engine already has for it, the path the
// application's script set on the download object, or the user's choice in a save dialog that
// starts at a generated path. The generated path is the preferred download folder (the session's
// preference) when it is set and exists, else the fallback folder, joined with a file name made
// from the response (net::GenerateFileName, default "download").
//
// The fallback folder is never empty: it is the default download folder (path key
// content::DIR_DEFAULT_DOWNLOADS), else the process's temporary folder, so that no download lands
// relative to the working directory.
//
// Threading: DownloadNextId() and DownloadPathGenerate() on any thread (the latter blocks on the
// disk: the delegate posts it to a background runner); the rest on the UI thread.
#ifndef SRC_BROWSER_DOWNLOAD_TARGET_H_
#define SRC_BROWSER_DOWNLOAD_TARGET_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/content/download_manager_delegate.h"
#include "src/browser/dialog_settings.h"

namespace brindlex {

// The next download id of the process: consecutive, the first one above the engine's
// content::kInvalidDownloadId.
uint32_t DownloadNextId();

// The target the engine or the script already chose, when one did; nullopt when the delegate
// must generate a path and ask the user.
std::optional<base::FilePath> DownloadTargetAlreadyChosen(const base::FilePath& engine_target,
                                                          const base::FilePath& script_save_path);

// See the file comment. Empty only when no folder at all can be had.
base::FilePath DownloadFallbackDirectory();

// What the response tells about the file, for its name.
struct DownloadNameHints {
  std::string url;
  std::string content_disposition;
  std::string suggested_name;
  std::string mime_type;
};

// The generated path. The fallback folder is created when it is used and missing. Blocks.
base::FilePath DownloadPathGenerate(const DownloadNameHints& hints,
                                    const base::FilePath& preferred_directory,
                                    const base::FilePath& fallback_directory);

// Completes the save dialog's settings for a download: an empty title becomes the URL, an empty
// default path the generated path; a dialog without filters whose default path has an extension
// gets a filter for that extension and one for every file.
void DownloadSaveDialogComplete(std::string_view url,
                                const base::FilePath& generated_path,
                                FileDialogSettings* settings);

// The filter for files with `extension` (without its dot): described as the registry's classes
// describe the extension's file type, else as "<EXT> File".
FileDialogFilter DownloadExtensionFilter(std::string_view extension);

// The answer for `target`: written there directly, not interrupted.
content::DownloadTargetInfo DownloadTargetAnswerFor(const base::FilePath& target,
                                                    int32_t insecure_download_status);

// The answer for a save dialog's result ({canceled, filePath}): a cancelled dialog, or one without
// a path, cancels the download as the user's choice.
content::DownloadTargetInfo DownloadTargetAnswerFromDialog(bool canceled,
                                                           const base::FilePath& chosen_path,
                                                           int32_t insecure_download_status);

// The names of the two filters a save dialog gets.
inline constexpr std::string_view kAllFilesFilterName = "All Files";
inline constexpr std::string_view kExtensionFilterSuffix = " File";

}  // namespace brindlex

#endif  // SRC_BROWSER_DOWNLOAD_TARGET_H_
