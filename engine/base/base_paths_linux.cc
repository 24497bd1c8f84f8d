/*
 * Answers a path key from the system, the environment or the XDG helpers: a switch takes the
 * single keys, and a table takes the user folders that the switch lets through. A key without an
 * answer gives false, so callers must test the return value before using the path.
 */
#include "engine/base/base_paths.h"

#include <memory>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/xdg_util.h"

namespace base {

namespace {

constexpr char kProcSelfExe[] = "/proc/self/exe";
constexpr char kSourceDirVariable[] = "BRINDLEX_SOURCE_DIR";

struct UserDirectory {
  int key;
  const char* xdg_name;
  const char* fallback_dir;
};

// Searched by key, so the order of rows is free. The XDG name can differ from the folder:
// downloads are DOWNLOAD in user-dirs.dirs but fall back to Downloads.
constexpr UserDirectory kUserDirectories[] = {
    {DIR_USER_DESKTOP, "DESKTOP", "Desktop"},      {DIR_USER_DOCUMENTS, "DOCUMENTS", "Documents"},
    {DIR_USER_DOWNLOADS, "DOWNLOAD", "Downloads"}, {DIR_USER_MUSIC, "MUSIC", "Music"},
    {DIR_USER_PICTURES, "PICTURES", "Pictures"},   {DIR_USER_VIDEOS, "VIDEOS", "Videos"},
};

bool GetExecutablePath(FilePath* result) {
  return ReadSymbolicLink(FilePath(kProcSelfExe), result);
}

bool GetExecutableDirectory(FilePath* result) {
  FilePath executable;
  if (!GetExecutablePath(&executable))
    return false;
  *result = executable.DirName();
  return true;
}

// Stores `path` and answers true when it is not empty.
bool Answer(FilePath path, FilePath* result) {
  // On failure the caller's path is left untouched.
  if (path.empty())
    return false;
  *result = std::move(path);
  return true;
}

}  // namespace

bool PathProvider(int key, FilePath* result) {
  const std::unique_ptr<Environment> env = Environment::Create();
  switch (key) {
    case DIR_CURRENT:
      return GetCurrentDirectory(result);
    case FILE_EXE:
    case FILE_MODULE:
      return GetExecutablePath(result);
    case DIR_EXE:
    case DIR_MODULE:
    case DIR_ASSETS:
      return GetExecutableDirectory(result);
    case DIR_TEMP:
      return GetTempDir(result);
    case DIR_HOME: {
      std::optional<FilePath> home = GetHomeDirectory(env.get());
      // The optional is tested first, because dereferencing an empty one is undefined.
      return home && Answer(std::move(*home), result);
    }
    case DIR_SOURCE_ROOT: {
      std::string source_dir;
      // A relative value is refused just like an unset variable: src fails, /work/src is accepted.
      if (!env->GetVar(kSourceDirVariable, &source_dir) || !FilePath(source_dir).IsAbsolute())
        return false;
      return Answer(FilePath(source_dir), result);
    }
    case DIR_CACHE:
    case DIR_LOCAL_APP_DATA:
      return Answer(GetXDGDirectory(env.get(), kXdgCacheHomeVariable, kDotCacheDir), result);
    case DIR_XDG_DATA_HOME:
      return Answer(GetXDGDirectory(env.get(), kXdgDataHomeVariable, kDotLocalShareDir), result);
    case DIR_ROAMING_APP_DATA:
      return Answer(GetXDGDirectory(env.get(), kXdgConfigHomeVariable, kDotConfigDir), result);
    // Keys 10 to 15 reach the table this way. So do unknown keys, which match no row and end in
    // false.
    default:
      break;
  }
  for (const UserDirectory& directory : kUserDirectories) {
    if (directory.key == key) {
      return Answer(GetXDGUserDirectory(env.get(), directory.xdg_name, directory.fallback_dir),
                    result);
    }
  }
  return false;
}

}  // namespace base
