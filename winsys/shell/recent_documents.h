// The shell's recent-documents list: SHAddToRecentDocs.
//
// The list is the recent-documents folder (known_folders.h): adding a document puts a shortcut
// to it there, named after the document's file name with ".lnk" appended (a symbolic link to the
// document stands for the shortcut); adding it again replaces its shortcut, so the folder shows it
// as the newest. Clearing removes every shortcut of the folder and nothing else in it.
//
// Answers (the platform's call returns nothing):
// - SHARD_APPIDINFO with a record of an item and an application user model id, or SHARD_PATHW
//   with an absolute path, adds the document; the id groups it under the application on the
//   platform and is not kept here. A record without an item, a relative or empty path, or a
//   recent-documents folder that cannot be made or written changes nothing.
// - Any flag with no record clears the list.
//
// Threading: any thread.
#ifndef WINSYS_SHELL_RECENT_DOCUMENTS_H_
#define WINSYS_SHELL_RECENT_DOCUMENTS_H_

#include <memory>
#include <string>

#include "winsys/shell/shell_item.h"
#include "winsys/win_types.h"

namespace winsys {

inline constexpr UINT SHARD_PATHW = 3;
inline constexpr UINT SHARD_APPIDINFO = 4;

inline constexpr std::string_view kRecentShortcutSuffix = ".lnk";

struct SHARDAPPIDINFO {
  std::shared_ptr<ShellItem> psi;
  std::u16string pszAppID;
};

// `record`: a SHARDAPPIDINFO for SHARD_APPIDINFO, a zero-terminated UTF-16 path for
// SHARD_PATHW, or null.
void SHAddToRecentDocs(UINT flags, const void* record);

}  // namespace winsys

#endif  // WINSYS_SHELL_RECENT_DOCUMENTS_H_
