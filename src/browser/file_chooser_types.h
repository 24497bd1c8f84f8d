// The parts of a page's file chooser that need no dialog: the file types a file input's accept
// list gives the dialog, and the files below a folder chosen for a folder upload.
//
// Accept types are extensions (".txt") or MIME types ("image/png", "image/*"); they all go into
// one group of extensions, followed by "all files". The group is described as "Image Files",
// "Audio Files" or "Video Files" when its only accept type is "image/*", "audio/*" or "video/*",
// and as "Custom Files" when several accept types (or one MIME type with several extensions)
// filled it; an accept list that gives no extension at all offers no types (the dialog shows
// every file).
//
// file_chooser_helper.h runs the page's file chooser with them.
//
// Threading: FileChooserAcceptTypes on the UI thread (it reads the localised resources);
// FileChooserListFolder on any thread (it blocks on the disk).
#ifndef SRC_BROWSER_FILE_CHOOSER_TYPES_H_
#define SRC_BROWSER_FILE_CHOOSER_TYPES_H_

#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/ui/file_type_info.h"
#include "src/browser/dialog_settings.h"

namespace brindlex {

// The localised descriptions of a group (resource message ids).
inline constexpr int kImageFilesMessageId = 12151;
inline constexpr int kAudioFilesMessageId = 12152;
inline constexpr int kVideoFilesMessageId = 12153;
inline constexpr int kCustomFilesMessageId = 12154;

ui::FileTypeInfo FileChooserAcceptTypes(const std::vector<std::u16string>& accept_types);

// The dialog's filters for `file_types`: one per group (named by its description, or by its
// extensions when it has none), then "All Files" (`*`) when the types include all files.
std::vector<FileDialogFilter> FileChooserDialogFilters(const ui::FileTypeInfo& file_types);

// Every file below `folder`, in byte order of the paths; folders reached through a symbolic link
// are not entered (the upload stays inside the folder chosen). False, `files` untouched, when the
// folder or one below it cannot be read.
bool FileChooserListFolder(const base::FilePath& folder, std::vector<base::FilePath>* files);

}  // namespace brindlex

#endif  // SRC_BROWSER_FILE_CHOOSER_TYPES_H_
