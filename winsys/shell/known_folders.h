// Folders that the shell knows by id.
//
// The user's recent-documents folder has no counterpart in the freedesktop conventions, so this
// platform keeps it under the application's user-data folder: the answer of the engine path
// service's key kUserDataPathKey (1001), joined with kRecentFolderName.
//
// Threading: any thread (the path service serialises its providers).
#ifndef WINSYS_SHELL_KNOWN_FOLDERS_H_
#define WINSYS_SHELL_KNOWN_FOLDERS_H_

#include <string_view>

#include "engine/base/file_path.h"

namespace winsys {

// The engine path service's key of the application's user-data folder.
inline constexpr int kUserDataPathKey = 1001;
inline constexpr std::string_view kRecentFolderName = "Recent";

// "<user data>/Recent"; an empty path when key 1001 does not resolve. Neither folder is made.
base::FilePath RecentFolderPath();

}  // namespace winsys

#endif  // WINSYS_SHELL_KNOWN_FOLDERS_H_
