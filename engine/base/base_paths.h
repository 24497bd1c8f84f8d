// The path keys that the base library answers, and its provider for them.
//
// Keys below 1000 belong to this library; embedders register providers for their own ranges with
// PathService::RegisterProvider(). On this platform the folders that other systems give through a
// shell API come from the XDG conventions (see xdg_util.h): roaming application data is
// $XDG_CONFIG_HOME, local application data and caches $XDG_CACHE_HOME, the user's documents and
// the like the XDG user folders.
#ifndef ENGINE_BASE_BASE_PATHS_H_
#define ENGINE_BASE_BASE_PATHS_H_

#include "engine/base/file_path.h"

namespace base {

enum BasePathKey {
  PATH_START = 0,

  DIR_CURRENT = 1,      // The current directory; read afresh on every query, never overridden.
  DIR_EXE = 2,          // The folder of the running executable.
  DIR_MODULE = 3,       // The folder of the module holding this code: the executable here.
  DIR_ASSETS = 4,       // The folder of the engine's data files: beside the executable.
  DIR_TEMP = 5,         // The system temporary folder.
  DIR_HOME = 6,         // The user's home folder.
  FILE_EXE = 7,         // The running executable, from /proc/self/exe.
  FILE_MODULE = 8,      // The module holding this code: the executable here.
  DIR_SOURCE_ROOT = 9,  // The source tree, from $BRINDLEX_SOURCE_DIR; for tests.

  // The XDG user folders, from $XDG_CONFIG_HOME/user-dirs.dirs, falling back to ~/Desktop and so
  // on when the file does not name them.
  DIR_USER_DESKTOP = 10,
  DIR_USER_DOCUMENTS = 11,
  DIR_USER_DOWNLOADS = 12,
  DIR_USER_MUSIC = 13,
  DIR_USER_PICTURES = 14,
  DIR_USER_VIDEOS = 15,

  DIR_CACHE = 16,          // $XDG_CACHE_HOME, or ~/.cache.
  DIR_XDG_DATA_HOME = 17,  // $XDG_DATA_HOME, or ~/.local/share.

  // The user's roaming application-data folder: $XDG_CONFIG_HOME, or ~/.config.
  DIR_ROAMING_APP_DATA = 111,
  // The user's local (non-roaming) application-data folder: the cache folder on this platform.
  DIR_LOCAL_APP_DATA = 112,

  PATH_END = 1000,
};

// Answers the keys above. Registered by PathService itself as the last provider consulted.
// Any thread; reads the environment and the file system.
bool PathProvider(int key, FilePath* result);

}  // namespace base

#endif  // ENGINE_BASE_BASE_PATHS_H_
