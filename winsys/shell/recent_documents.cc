/*
 * Keeps the recent-documents list as symbolic links in one folder, with no state in memory.
 * SHAddToRecentDocs picks the action: a null record clears, otherwise the flag tells how to read
 * the record and the path found goes to AddDocument. Failures end quietly, since the call has no
 * result.
 */
#include "winsys/shell/recent_documents.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/utf_string_conversions.h"
#include "winsys/shell/known_folders.h"

namespace winsys {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void AddDocument(const base::FilePath& document) {
  if (!document.IsAbsolute() || document.BaseName().value().empty())
    return;
  const base::FilePath folder = RecentFolderPath();
  if (folder.empty())
    return;
  if (!base::DirectoryExists(folder) && !base::CreateDirectory(folder))
    return;
  // /home/u/a.txt becomes "a.txt.lnk". Only the file name counts, so a document of the same name
  // from another folder takes over the shortcut.
  const base::FilePath shortcut =
      folder.Append(document.BaseName().value() + std::string(kRecentShortcutSuffix));
  // The new shortcut is made beside the old one and renamed over it, so the list never lacks
  // the document while it is being refreshed.
  const base::FilePath fresh = folder.Append("." + shortcut.BaseName().value() + ".new");
  // symlink fails if the name exists, so a leftover from an interrupted call would otherwise block
  // this document.
  unlink(fresh.value().c_str());
  if (symlink(document.value().c_str(), fresh.value().c_str()) != 0)
    return;
  // rename replaces the old link in one step and does not follow it; if it fails, the temporary
  // link is removed.
  if (rename(fresh.value().c_str(), shortcut.value().c_str()) != 0)
    unlink(fresh.value().c_str());
}

void ClearDocuments() {
  const base::FilePath folder = RecentFolderPath();
  if (folder.empty())
    return;
  DIR* dir = opendir(folder.value().c_str());
  if (!dir)
    return;
  while (dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The temporary names end in ".new", so clearing passes over them.
    if (!EndsWith(name, kRecentShortcutSuffix))
      continue;
    // Only the shell's own shortcuts: whatever else the folder holds is the user's.
    const base::FilePath path = folder.Append(std::string(name));
    struct stat info;
    // lstat is needed here: stat would follow the link and never report one. unlink then removes
    // the link and leaves the document alone.
    if (lstat(path.value().c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      unlink(path.value().c_str());
  }
  closedir(dir);
}

}  // namespace

void SHAddToRecentDocs(UINT flags, const void* record) {
  // Tested before the flag, so clearing works with any flag value.
  if (!record) {
    ClearDocuments();
    return;
  }
  // The flag alone gives the type behind `record`; a mismatch would read the memory as the wrong
  // type. Other flags with a record do nothing.
  if (flags == SHARD_APPIDINFO) {
    const auto* info = static_cast<const SHARDAPPIDINFO*>(record);
    if (info->psi)
      AddDocument(base::FilePath(base::UTF16ToUTF8(info->psi->path())));
    return;
  }
  if (flags == SHARD_PATHW)
    AddDocument(base::FilePath(base::UTF16ToUTF8(static_cast<const char16_t*>(record))));
}

}  // namespace winsys
