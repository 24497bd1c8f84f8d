// The freedesktop trash of the user's home, in the layout freedesktop.org gives it (files/ and
// info/).
#include "winsys/shell/trash.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/xdg_util.h"

namespace winsys {

namespace {

// Enough for every realistic clash; a folder with more same-named items is treated as full.
constexpr int kMaxNameAttempts = 100000;

bool MakePrivateFolder(const base::FilePath& folder) {
  if (mkdir(folder.value().c_str(), 0700) == 0 || errno == EEXIST)
    return base::DirectoryExists(folder);
  return false;
}

// The absolute path of `path` with its folder resolved but its last component kept, so that a
// link is trashed itself. Empty when the folder cannot be resolved or there is no last component.
base::FilePath OriginalLocation(const base::FilePath& path) {
  base::FilePath absolute = path.StripTrailingSeparators();
  if (!absolute.IsAbsolute()) {
    base::FilePath current;
    if (!base::GetCurrentDirectory(&current))
      return {};
    absolute = current.Append(absolute);
  }
  const std::string name = absolute.BaseName().value();
  if (name.empty() || name == "/" || name == "." || name == "..")
    return {};
  char resolved[PATH_MAX];
  if (!realpath(absolute.DirName().value().c_str(), resolved))
    return {};
  return base::FilePath(resolved).Append(name);
}

std::string DeletionDateNow() {
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  char text[32];
  const size_t length = strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, length);
}

// The candidate name of attempt `attempt` (1 is the item's own name).
std::string CandidateName(const base::FilePath& name, int attempt) {
  if (attempt == 1)
    return name.value();
  return name.RemoveFinalExtension().value() + "." + base::NumberToString(attempt) +
         name.FinalExtension();
}

// Creates the record of a new unique name exclusively and writes `info` into it. The name, or
// empty when no record could be made.
std::string ReserveTrashName(const base::FilePath& files,
                             const base::FilePath& infos,
                             const base::FilePath& name,
                             const std::string& info) {
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    const std::string candidate = CandidateName(name, attempt);
    const base::FilePath record = infos.Append(candidate + std::string(kTrashInfoExtension));
    const int fd =
        HANDLE_EINTR(open(record.value().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return {};
    }
    struct stat existing;
    // An item left in files/ without its record still holds the name.
    const bool name_taken = lstat(files.Append(candidate).value().c_str(), &existing) == 0;
    bool written = !name_taken;
    for (size_t offset = 0; written && offset < info.size();) {
      const ssize_t count = HANDLE_EINTR(write(fd, info.data() + offset, info.size() - offset));
      if (count <= 0)
        written = false;
      else
        offset += static_cast<size_t>(count);
    }
    written = written && fsync(fd) == 0;
    if (IGNORE_EINTR(close(fd)) != 0)
      written = false;
    if (written)
      return candidate;
    unlink(record.value().c_str());
    if (!name_taken)
      return {};
  }
  return {};
}

bool IsUnreservedPathByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~' || c == '/';
}

}  // namespace

std::string TrashInfoText(std::string_view original_path, std::string_view deletion_date) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "[Trash Info]\nPath=";
  for (const char byte : original_path) {
    const auto c = static_cast<unsigned char>(byte);
    if (IsUnreservedPathByte(c)) {
      text.push_back(byte);
    } else {
      text.push_back('%');
      text.push_back(kHex[c >> 4]);
      text.push_back(kHex[c & 0xf]);
    }
  }
  text += "\nDeletionDate=";
  text += deletion_date;
  text += "\n";
  return text;
}

base::FilePath TrashFolderPath() {
  std::unique_ptr<base::Environment> env = base::Environment::Create();
  const base::FilePath data_home =
      base::GetXDGDirectory(env.get(), base::kXdgDataHomeVariable, base::kDotLocalShareDir);
  if (data_home.empty())
    return {};
  return data_home.Append(kTrashFolderName);
}

bool MoveToTrash(const base::FilePath& path, std::string* error) {
  auto fail = [error](std::string_view text) {
    if (error)
      *error = std::string(text);
    return false;
  };
  struct stat item;
  if (path.empty() || lstat(path.value().c_str(), &item) != 0)
    return fail(kTrashPathMissingError);
  const base::FilePath original = OriginalLocation(path);
  if (original.empty())
    return fail(kTrashMoveError);

  const base::FilePath trash = TrashFolderPath();
  const base::FilePath files = trash.Append(kTrashFilesFolderName);
  const base::FilePath infos = trash.Append(kTrashInfoFolderName);
  if (trash.empty() || !base::CreateDirectory(trash.DirName()) || !MakePrivateFolder(trash) ||
      !MakePrivateFolder(files) || !MakePrivateFolder(infos)) {
    return fail(kTrashNoFolderError);
  }

  const std::string name = ReserveTrashName(files, infos, original.BaseName(),
                                            TrashInfoText(original.value(), DeletionDateNow()));
  if (name.empty())
    return fail(kTrashRecordError);
  if (rename(original.value().c_str(), files.Append(name).value().c_str()) != 0) {
    const int rename_error = errno;
    unlink(infos.Append(name + std::string(kTrashInfoExtension)).value().c_str());
    return fail(rename_error == EXDEV ? kTrashOtherFileSystemError : kTrashMoveError);
  }
  return true;
}

}  // namespace winsys
