// Task runners whose threads live in a single-threaded COM apartment, for work that needs one
// (system dialogs, shell execution, the file operation object).
//
// - CreateComStaTaskRunner: a new thread of its own, which enters the apartment before its first
//   task and leaves it after its last. The thread ends when the last reference to the runner is
//   dropped, after the tasks posted before that.
// - CreateComSingleThreadTaskRunner: the process's one shared runner of that kind, made on first
//   use; its tasks run one at a time in posting order. It lives until the process ends.
//
// Threading: any thread; the runners may be used from any thread.
#ifndef WINSYS_COM_COM_TASK_RUNNER_H_
#define WINSYS_COM_COM_TASK_RUNNER_H_

#include <memory>
#include <string>

#include "engine/base/task_runner.h"

namespace winsys {

std::shared_ptr<base::SingleThreadTaskRunner> CreateComStaTaskRunner(std::string thread_name);

std::shared_ptr<base::SingleThreadTaskRunner> CreateComSingleThreadTaskRunner();

}  // namespace winsys

#endif  // WINSYS_COM_COM_TASK_RUNNER_H_
