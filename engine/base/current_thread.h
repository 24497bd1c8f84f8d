// CurrentThread: the task loop of the calling thread, as far as code that did not make it needs.
//
// The loop is the one that a SingleThreadTaskExecutor (or a base::Thread) gave the thread. Task
// observers added here are told about every task that loop runs, nested loops included, until they
// are removed; they must be removed before they are destroyed, and before the loop goes away.
//
// Threading: every call concerns the calling thread's own loop and is made on that thread.
#ifndef ENGINE_BASE_CURRENT_THREAD_H_
#define ENGINE_BASE_CURRENT_THREAD_H_

#include "engine/base/task_observer.h"

namespace base {

class CurrentThread {
 public:
  CurrentThread() = delete;

  // True when the calling thread has a task loop.
  static bool IsSet();

  // The thread must have a task loop. Adding an observer twice is a fatal error; removing one that
  // was never added does nothing. An observer added while a task runs is told only that the task
  // ended (DidProcessTask); one removed while a task runs is not told again.
  static void AddTaskObserver(TaskObserver* observer);
  static void RemoveTaskObserver(TaskObserver* observer);
};

}  // namespace base

#endif  // ENGINE_BASE_CURRENT_THREAD_H_
