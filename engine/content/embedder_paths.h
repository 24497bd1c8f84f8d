// The path keys of the engine's embedder layer (1000 to 1029), and the engine's provider for
// them.
//
// The embedder registers the provider at start-up (RegisterEmbedderPathProvider) and usually a
// provider of its own after it, which the path service asks first; the engine's answers are the
// defaults for what the embedder leaves open. The engine has no user-data directory of its own:
// DIR_USER_DATA is the embedder's to answer (or to override from a switch), and the keys derived
// from it resolve only once it does.
//
// Threading: any thread, through base::PathService.
#ifndef ENGINE_CONTENT_EMBEDDER_PATHS_H_
#define ENGINE_CONTENT_EMBEDDER_PATHS_H_

#include "engine/base/file_path.h"

namespace content {

enum EmbedderPathKey {
  EMBEDDER_PATH_START = 1000,

  // Where log files go by default: the user-data directory.
  DIR_LOGS = 1000,
  // The directory of the application's user data: profiles, preferences, caches.
  DIR_USER_DATA = 1001,
  // Spell-check dictionaries: "Dictionaries" in the user-data directory.
  DIR_APP_DICTIONARIES = 1007,
  // Where downloads go unless the user chose otherwise: the user's downloads folder.
  DIR_DEFAULT_DOWNLOADS = 1013,

  EMBEDDER_PATH_END = 1030,
};

inline constexpr char kDictionariesFolderName[] = "Dictionaries";

// Answers the keys above that derive from DIR_USER_DATA, and DIR_DEFAULT_DOWNLOADS from the base
// key DIR_USER_DOWNLOADS; false for every other key.
bool EmbedderPathProvider(int key, base::FilePath* result);

// Registers EmbedderPathProvider for [EMBEDDER_PATH_START, EMBEDDER_PATH_END). Registering again
// does nothing.
void RegisterEmbedderPathProvider();

}  // namespace content

#endif  // ENGINE_CONTENT_EMBEDDER_PATHS_H_
