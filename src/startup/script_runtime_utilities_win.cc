// The script runtime's utilities on the platform's shell.
#include "src/startup/script_runtime_utilities.h"

#include "winsys/shell/trash.h"

namespace brindlex {

bool PlatformMoveToTrash(const base::FilePath& path, std::string* error) {
  return winsys::MoveToTrash(path, error);
}

}  // namespace brindlex
