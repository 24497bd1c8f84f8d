// TaskObserver: told before and after each task that a thread's task loop runs.
//
//   class Checkpoint : public base::TaskObserver {
//     void WillProcessTask() override {}
//     void DidProcessTask() override { RunPendingWork(); }
//   };
//   base::CurrentThread::AddTaskObserver(&checkpoint);
//
// For work that must follow every task of a thread without each poster remembering it (running
// script work queued by the task, waking a helper thread whose wait the task may have changed).
//
// A watched descriptor's callback that the message pump runs itself (reading and dispatching a
// channel's messages) counts as a task here.
//
// Threading: the calls come on the thread whose loop runs the task, from inside RunLoop::Run().
#ifndef ENGINE_BASE_TASK_OBSERVER_H_
#define ENGINE_BASE_TASK_OBSERVER_H_

namespace base {

class TaskObserver {
 public:
  // Right before a task runs.
  virtual void WillProcessTask() = 0;
  // Right after it returned, before the loop looks for the next one.
  virtual void DidProcessTask() = 0;

 protected:
  virtual ~TaskObserver() = default;
};

}  // namespace base

#endif  // ENGINE_BASE_TASK_OBSERVER_H_
