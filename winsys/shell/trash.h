// Moving files and folders to the trash.
//
// This platform's trash is the freedesktop trash of the user's home: $XDG_DATA_HOME/Trash (by
// default ~/.local/share/Trash). An item goes into its files/ folder under a name that is unique
// there ("report.txt", then "report.2.txt", "report.3.txt", ...), and info/<name>.trashinfo
// records where it came from and when, so that file managers can put it back. The name is taken
// by creating the record exclusively before the item moves; when the move fails the record is
// removed again. A symbolic link is trashed itself, not what it points to.
//
// The item must be on the same file system as the trash (it is renamed, never copied): an item
// elsewhere stays where it is and the move fails with kTrashOtherFileSystemError.
//
// Threading: any thread; it blocks on the file system. Two moves at once never take the same name.
#ifndef WINSYS_SHELL_TRASH_H_
#define WINSYS_SHELL_TRASH_H_

#include <string>
#include <string_view>

#include "engine/base/file_path.h"

namespace winsys {

inline constexpr std::string_view kTrashFolderName = "Trash";
inline constexpr std::string_view kTrashFilesFolderName = "files";
inline constexpr std::string_view kTrashInfoFolderName = "info";
inline constexpr std::string_view kTrashInfoExtension = ".trashinfo";

// The failures, one per step.
inline constexpr std::string_view kTrashPathMissingError = "The path does not exist";
inline constexpr std::string_view kTrashNoFolderError = "The trash folder cannot be made";
inline constexpr std::string_view kTrashRecordError = "The trash record cannot be written";
inline constexpr std::string_view kTrashOtherFileSystemError = "The path is on another file system";
inline constexpr std::string_view kTrashMoveError = "The item cannot be moved to the trash";

// The trash folder: $XDG_DATA_HOME/Trash; empty when there is no data home (no home folder).
base::FilePath TrashFolderPath();

// Moves `path` (a file, folder or link) to the trash. False, with `*error` set to one of the texts
// above, when it did not move; the item is then where it was.
bool MoveToTrash(const base::FilePath& path, std::string* error);

// The text of a trash record for an item that was at the absolute `original_path`, deleted at
// `deletion_date` ("YYYY-MM-DDThh:mm:ss", local time). The path is percent-encoded as a URI path.
std::string TrashInfoText(std::string_view original_path, std::string_view deletion_date);

}  // namespace winsys

#endif  // WINSYS_SHELL_TRASH_H_
