// PendingTaskQueue: the order in which one sequence's posted tasks run.
//
// Tasks run in the order in which they became ready: an immediate task when it was posted, a
// delayed task at its due time (so one that came due before an immediate task was posted runs
// before it, however late the queue is looked at). Ties keep posting order. Shared by the
// single-thread loop and the worker pool's sequences, so that both order tasks the same way. The
// clock is passed in, so the order can be checked without waiting.
//
// Threading: not thread-safe; its owner guards it with its own lock. Tasks are only moved in and
// out, never run or destroyed here except by the owner's choice (TakeAll), so the owner can
// destroy them outside its lock.
#ifndef ENGINE_BASE_PENDING_TASK_QUEUE_H_
#define ENGINE_BASE_PENDING_TASK_QUEUE_H_

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/time.h"

namespace base::internal {

struct PendingTask {
  Location posted_from;
  OnceClosure task;
  // Null for an immediate task.
  TimeTicks delayed_run_time;
  // Posting order within the queue, used to keep equal due times in posting order.
  uint64_t sequence_num = 0;
};

class PendingTaskQueue {
 public:
  PendingTaskQueue();
  PendingTaskQueue(const PendingTaskQueue&) = delete;
  PendingTaskQueue& operator=(const PendingTaskQueue&) = delete;
  ~PendingTaskQueue();

  // A delay that is zero or negative makes an immediate task. `now` is the posting time.
  void Push(const Location& posted_from, OnceClosure task, TimeDelta delay, TimeTicks now);

  // The next task to run at `now`, or none when nothing is ready.
  std::optional<PendingTask> TakeNextReady(TimeTicks now);
  bool HasReadyTask(TimeTicks now) const;
  // The earliest due time of the delayed tasks that are not ready yet, or TimeTicks::Max().
  TimeTicks NextDelayedRunTime() const;
  bool empty() const { return immediate_.empty() && delayed_.empty(); }

  // Empties the queue; the caller destroys the tasks.
  std::vector<PendingTask> TakeAll();

 private:
  void MoveReadyDelayedTasks(TimeTicks now);

  std::deque<PendingTask> immediate_;
  // A min-heap on (due time, posting order), kept with std::push_heap/pop_heap because
  // std::priority_queue cannot move its move-only elements out.
  std::vector<PendingTask> delayed_;
  uint64_t next_sequence_num_ = 0;
};

}  // namespace base::internal

#endif  // ENGINE_BASE_PENDING_TASK_QUEUE_H_
