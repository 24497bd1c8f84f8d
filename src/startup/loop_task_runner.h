// LoopTaskRunner: lets engine code post work onto the script runtime's event loop, on the plain
// script runtime's role, where that loop is the thread's only loop.
//
// Each task becomes a one-shot timer of the loop: it runs when the timer fires (a zero delay: on
// the loop's next turn, after the callback that posted it returns), and, like any timer, keeps the
// loop alive until then. Tasks posted from other threads (replies of the worker pool, say) are
// handed to the loop's thread and get their timer there when the loop next runs; the hand-over
// itself does not keep the loop alive.
//
// Lifetime: shared by whoever posts. Shutdown(), on the loop's thread before the loop goes away,
// stops every pending timer and destroys its task without running it; later posts are refused.
// A runner destroyed without Shutdown() must be destroyed on the loop's thread, and shuts down
// then.
//
// Threading: made on the loop's thread; posting from any thread; Shutdown() on the loop's thread.
#ifndef SRC_STARTUP_LOOP_TASK_RUNNER_H_
#define SRC_STARTUP_LOOP_TASK_RUNNER_H_

#include <uv.h>

#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/lock.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"

namespace brindlex {

class LoopTaskRunner : public base::SingleThreadTaskRunner {
 public:
  explicit LoopTaskRunner(uv_loop_t* event_loop);
  LoopTaskRunner(const LoopTaskRunner&) = delete;
  LoopTaskRunner& operator=(const LoopTaskRunner&) = delete;
  ~LoopTaskRunner() override;

  // base::TaskRunner:
  bool PostDelayedTask(const base::Location& from_here,
                       base::OnceClosure task,
                       base::TimeDelta delay) override;
  // The loop runs no nested passes, so every task is non-nestable.
  bool PostNonNestableDelayedTask(const base::Location& from_here,
                                  base::OnceClosure task,
                                  base::TimeDelta delay);

  // base::SequencedTaskRunner: true on the loop's thread.
  bool RunsTasksInCurrentSequence() const override;

  // See the file comment. Later calls do nothing.
  void Shutdown();

  // The timeout a delay becomes: whole milliseconds, rounded toward zero; the infinite delay never
  // fires, and a negative one fires at once.
  static uint64_t TimerTimeoutFor(base::TimeDelta delay);

 private:
  struct HandedOverTask {
    base::OnceClosure task;
    base::TimeDelta delay;
  };

  static void OnTimer(uv_timer_t* timer);
  static void OnHandOver(uv_async_t* hand_over);
  // On the loop's thread.
  void StartTimer(base::OnceClosure task, base::TimeDelta delay);
  void StartHandedOverTimers();

  uv_loop_t* const event_loop_;
  const std::thread::id loop_thread_;
  // Loop thread only: each pending timer and its task; the runner owns the timers.
  std::map<uv_timer_t*, base::OnceClosure> pending_tasks_;
  bool shut_down_ = false;

  base::Lock lock_;
  // Guarded by `lock_`: tasks from other threads, and whether posts are still taken.
  std::vector<HandedOverTask> handed_over_;
  bool accepting_tasks_ = true;
  // Owned; freed by its close callback after Shutdown().
  uv_async_t* hand_over_;
};

}  // namespace brindlex

#endif  // SRC_STARTUP_LOOP_TASK_RUNNER_H_
