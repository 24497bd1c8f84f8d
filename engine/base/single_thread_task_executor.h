// SingleThreadTaskExecutor: gives the calling thread a task loop, so that it can run tasks with
// RunLoop.
//
//   int main() {
//     base::SingleThreadTaskExecutor executor;
//     ...post work...
//     base::RunLoop().Run();
//   }
//
// While the executor lives, its task runner is the thread's current default
// (SingleThreadTaskRunner::GetCurrentDefault() and SequencedTaskRunner::GetCurrentDefault()).
// Tasks run only inside RunLoop::Run(): immediate tasks in posting order, delayed ones once due,
// by due time and then posting order. Any thread may post and so wake the loop.
//
// When the executor is destroyed its runner stops taking tasks (Post*() answers false and the
// task is destroyed on the posting thread), and tasks that never ran are destroyed without
// running, on this thread, while the runner is still the current default (so that their
// destructors can post, which then fails, or reach the default runner).
//
// Threading: made and destroyed on the thread it serves; one per thread. task_runner() may be
// used from any thread and outlive the executor.
#ifndef ENGINE_BASE_SINGLE_THREAD_TASK_EXECUTOR_H_
#define ENGINE_BASE_SINGLE_THREAD_TASK_EXECUTOR_H_

#include <memory>

#include "engine/base/message_pump.h"
#include "engine/base/task_runner.h"

namespace base {

class Thread;

class SingleThreadTaskExecutor {
 public:
  // Uses MessagePumpDefault unless given another pump.
  explicit SingleThreadTaskExecutor(std::unique_ptr<MessagePump> pump = nullptr);
  SingleThreadTaskExecutor(const SingleThreadTaskExecutor&) = delete;
  SingleThreadTaskExecutor& operator=(const SingleThreadTaskExecutor&) = delete;
  ~SingleThreadTaskExecutor();

  const std::shared_ptr<SingleThreadTaskRunner>& task_runner() const;

  // Destroys now, without running them, the tasks that the calling thread's executor has not run
  // (delayed ones too, and those that their destructors post meanwhile); the runner goes on
  // taking tasks. For code that did not make the executor and owns what such tasks may hold, so
  // that they go before it does: the script values of a callback before their isolate is
  // disposed of. Does nothing on a thread without an executor; not from inside a task's
  // destructor.
  static void DropPendingTasksOfCurrentThread();

 private:
  friend class Thread;
  class Controller;

  // For Thread: the runner exists (and takes tasks) from construction, so that it can be handed
  // out before the thread runs; the loop is bound later, on the new thread.
  struct UnboundTag {};
  explicit SingleThreadTaskExecutor(UnboundTag);
  void BindToCurrentThread(std::unique_ptr<MessagePump> pump);

  std::unique_ptr<Controller> controller_;
};

}  // namespace base

#endif  // ENGINE_BASE_SINGLE_THREAD_TASK_EXECUTOR_H_
