/*
 * Answers the embedder layer's path keys by asking the path service for another key. For logs and
 * dictionaries a failed inner lookup leaves `result` unwritten.
 */
#include "engine/content/embedder_paths.h"

#include "engine/base/base_paths.h"
#include "engine/base/path_service.h"

namespace content {

bool EmbedderPathProvider(int key, base::FilePath* result) {
  base::FilePath user_data;
  switch (key) {
    case DIR_LOGS:
      if (!base::PathService::Get(DIR_USER_DATA, &user_data))
        return false;
      *result = user_data;
      return true;
    case DIR_APP_DICTIONARIES:
      if (!base::PathService::Get(DIR_USER_DATA, &user_data))
        return false;
      *result = user_data.Append(kDictionariesFolderName);
      return true;
    case DIR_DEFAULT_DOWNLOADS:
      return base::PathService::Get(base::DIR_USER_DOWNLOADS, result);
    // DIR_USER_DATA lands here too, so the inner lookups above cannot recurse through this
    // function without end.
    default:
      return false;
  }
}

void RegisterEmbedderPathProvider() {
  base::PathService::RegisterProvider(&EmbedderPathProvider, EMBEDDER_PATH_START,
                                      EMBEDDER_PATH_END);
}

}  // namespace content
