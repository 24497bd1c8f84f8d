// The freedesktop.org (XDG) folder conventions: base directories from environment variables and
// user folders from the user-dirs.dirs file.
//
// Every function reads the environment and files afresh; callers that want caching go through
// PathService. Any thread, under the threading rules of Environment.
#ifndef ENGINE_BASE_XDG_UTIL_H_
#define ENGINE_BASE_XDG_UTIL_H_

#include <optional>
#include <string_view>

#include "engine/base/environment.h"
#include "engine/base/file_path.h"

namespace base {

inline constexpr char kXdgConfigHomeVariable[] = "XDG_CONFIG_HOME";
inline constexpr char kXdgCacheHomeVariable[] = "XDG_CACHE_HOME";
inline constexpr char kXdgDataHomeVariable[] = "XDG_DATA_HOME";
inline constexpr char kDotConfigDir[] = ".config";
inline constexpr char kDotCacheDir[] = ".cache";
inline constexpr char kDotLocalShareDir[] = ".local/share";
inline constexpr char kUserDirsFileName[] = "user-dirs.dirs";

// $HOME when it is an absolute path, else the home folder of the user's account entry.
std::optional<FilePath> GetHomeDirectory(Environment* env);

// The value of `variable` when it is an absolute path (the XDG rules ignore relative values),
// else the home folder joined with `fallback_dir`. Empty when there is no home folder either.
FilePath GetXDGDirectory(Environment* env, const char* variable, const char* fallback_dir);

// The user folder that user-dirs.dirs names XDG_<name>_DIR (`name` such as "DESKTOP"), else the
// home folder joined with `fallback_dir`. Empty when there is no home folder.
FilePath GetXDGUserDirectory(Environment* env, std::string_view name, const char* fallback_dir);

// Finds XDG_<name>_DIR in the text of a user-dirs.dirs file. Follows the file's own format: one
// `XDG_<NAME>_DIR="value"` per line, the value either "$HOME/..." or an absolute path, a
// backslash quoting the next character; other lines are ignored and the last match wins.
std::optional<FilePath> ParseXDGUserDirsFile(std::string_view contents,
                                             std::string_view name,
                                             const FilePath& home);

}  // namespace base

#endif  // ENGINE_BASE_XDG_UTIL_H_
