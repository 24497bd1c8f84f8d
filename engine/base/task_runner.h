// Task runners: where posted work runs.
//
// TaskRunner runs tasks in no particular order; SequencedTaskRunner runs them one at a time in
// posting order (delayed tasks by due time, then posting order); SingleThreadTaskRunner also runs
// them all on one thread. Task runners are shared: whoever posts keeps a reference.
//
// Threading: every method may be called from any thread. A task runner that has stopped accepting
// work answers false to Post*(), and the task is destroyed on the posting thread.
#ifndef ENGINE_BASE_TASK_RUNNER_H_
#define ENGINE_BASE_TASK_RUNNER_H_

#include <memory>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/time.h"

namespace base {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;

  bool PostTask(const Location& from_here, OnceClosure task) {
    return PostDelayedTask(from_here, std::move(task), TimeDelta());
  }
  virtual bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay) = 0;

  // Runs `task` here, then `reply` on the sequence that called this (which must have a current
  // default task runner).
  bool PostTaskAndReply(const Location& from_here, OnceClosure task, OnceClosure reply);
};

class SequencedTaskRunner : public TaskRunner {
 public:
  // True when called from a task of this runner (or from the thread it is bound to).
  virtual bool RunsTasksInCurrentSequence() const = 0;

  // Destroys `object` in a task of this runner. When the runner does not take the task, the
  // object is leaked rather than destroyed on the wrong sequence.
  template <typename T>
  bool DeleteSoon(const Location& from_here, std::unique_ptr<T> object) {
    T* raw = object.release();
    if (!raw)
      return true;
    return PostDeleteTask(from_here, raw,
                          [](const void* pointer) { delete static_cast<const T*>(pointer); });
  }

  // The runner of the sequence the calling code runs in; HasCurrentDefault() says whether one is
  // set. A task runner is made the current default by the loop that runs its tasks.
  static const std::shared_ptr<SequencedTaskRunner>& GetCurrentDefault();
  static bool HasCurrentDefault();

 protected:
  bool PostDeleteTask(const Location& from_here, const void* object, void (*deleter)(const void*));
};

class SingleThreadTaskRunner : public SequencedTaskRunner {
 public:
  bool BelongsToCurrentThread() const { return RunsTasksInCurrentSequence(); }

  static const std::shared_ptr<SingleThreadTaskRunner>& GetCurrentDefault();
  static bool HasCurrentDefault();
};

// Makes a task runner the current default of the calling thread for the scope's life. Scopes
// nest; the innermost wins.
class CurrentDefaultTaskRunnerScope {
 public:
  explicit CurrentDefaultTaskRunnerScope(std::shared_ptr<SequencedTaskRunner> task_runner);
  explicit CurrentDefaultTaskRunnerScope(std::shared_ptr<SingleThreadTaskRunner> task_runner);
  CurrentDefaultTaskRunnerScope(const CurrentDefaultTaskRunnerScope&) = delete;
  CurrentDefaultTaskRunnerScope& operator=(const CurrentDefaultTaskRunnerScope&) = delete;
  ~CurrentDefaultTaskRunnerScope();

 private:
  CurrentDefaultTaskRunnerScope(std::shared_ptr<SequencedTaskRunner> sequenced,
                                std::shared_ptr<SingleThreadTaskRunner> single_thread);

  std::shared_ptr<SequencedTaskRunner> previous_sequenced_;
  std::shared_ptr<SingleThreadTaskRunner> previous_single_thread_;
};

}  // namespace base

#endif  // ENGINE_BASE_TASK_RUNNER_H_
