/*
 * Asks the path service anew on each call and appends the folder's name, keeping no copy.
 */
#include "winsys/shell/known_folders.h"

#include "engine/base/path_service.h"

namespace winsys {

base::FilePath RecentFolderPath() {
  base::FilePath user_data;
  // An empty answer counts as a failure too, as appending to it would not give a folder under the
  // user data.
  if (!base::PathService::Get(kUserDataPathKey, &user_data) || user_data.empty())
    return {};
  return user_data.Append(kRecentFolderName);
}

}  // namespace winsys
