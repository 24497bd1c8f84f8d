/*
 * Creates a separate single-threaded-apartment runner on each call, so dialogs share none.
 */
#include "src/platform_win/dialog_thread.h"

#include "winsys/com/com_task_runner.h"

namespace brindlex {

std::shared_ptr<base::SingleThreadTaskRunner> CreateDialogTaskRunner() {
  return winsys::CreateComStaTaskRunner("DialogThread");
}

}  // namespace brindlex
