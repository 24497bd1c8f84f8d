// The dialog thread: each asynchronous file dialog and each message box with a callback runs on
// a thread of its own, in a single-threaded COM apartment (the system dialogs run their modal
// loops there), and hands its result back to the thread that asked for it.
//
// RunOnDialogThread(task, reply): task runs on a new dialog thread; then reply(result) runs on
// the calling thread (the main thread). The dialog thread ends once the reply has run: the reply
// holds the last reference to its runner. Several dialogs may be open at once, each on its own
// thread.
//
// Threading: call on a thread with a task runner (the main thread); `task` runs on the dialog
// thread, `reply` on the caller's thread. When the caller's thread takes no more tasks, the reply
// is dropped without running.
#ifndef SRC_PLATFORM_WIN_DIALOG_THREAD_H_
#define SRC_PLATFORM_WIN_DIALOG_THREAD_H_

#include <memory>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"

namespace brindlex {

// A new dedicated thread in a single-threaded apartment.
std::shared_ptr<base::SingleThreadTaskRunner> CreateDialogTaskRunner();

template <typename Result>
void RunOnDialogThread(base::OnceCallback<Result()> task, base::OnceCallback<void(Result)> reply) {
  std::shared_ptr<base::SingleThreadTaskRunner> dialog_runner = CreateDialogTaskRunner();
  std::shared_ptr<base::SingleThreadTaskRunner> reply_runner =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  base::SingleThreadTaskRunner* dialog = dialog_runner.get();
  dialog->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<base::SingleThreadTaskRunner> dialog_runner,
             std::shared_ptr<base::SingleThreadTaskRunner> reply_runner,
             base::OnceCallback<Result()> task, base::OnceCallback<void(Result)> reply) {
            Result result = std::move(task).Run();
            // The runner travels with the reply, so that its last reference goes on the caller's
            // thread, after the reply.
            reply_runner->PostTask(
                FROM_HERE, base::BindOnce(
                               [](std::shared_ptr<base::SingleThreadTaskRunner> dialog_runner,
                                  base::OnceCallback<void(Result)> reply, Result result) {
                                 std::move(reply).Run(std::move(result));
                                 dialog_runner.reset();
                               },
                               std::move(dialog_runner), std::move(reply), std::move(result)));
          },
          std::move(dialog_runner), std::move(reply_runner), std::move(task), std::move(reply)));
}

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_DIALOG_THREAD_H_
