/*
 * Keeps ready tasks in a first-in, first-out queue and those still waiting for their due time in a
 * heap. Posting an immediate task and taking a task both begin by moving the due ones from the
 * heap to the queue, which is what makes the queue's order the order of readiness.
 */
#include "engine/base/pending_task_queue.h"

#include <algorithm>
#include <utility>

namespace base::internal {
namespace {

// std::push_heap builds a max-heap, so "greater" puts the earliest due time on top.
bool RunsLater(const PendingTask& a, const PendingTask& b) {
  if (a.delayed_run_time != b.delayed_run_time)
    return a.delayed_run_time > b.delayed_run_time;
  return a.sequence_num > b.sequence_num;
}

}  // namespace

PendingTaskQueue::PendingTaskQueue() = default;
PendingTaskQueue::~PendingTaskQueue() = default;

void PendingTaskQueue::Push(const Location& posted_from,
                            OnceClosure task,
                            TimeDelta delay,
                            TimeTicks now) {
  PendingTask pending{posted_from, std::move(task), TimeTicks(), next_sequence_num_++};
  // A task due at 10 and an immediate one posted at 12 leave in that order even if the queue is
  // first read at 20, because the move happens at posting.
  if (!delay.is_positive()) {
    // Delayed tasks that came due before now became ready before this one.
    MoveReadyDelayedTasks(now);
    immediate_.push_back(std::move(pending));
    return;
  }
  pending.delayed_run_time = now + delay;
  delayed_.push_back(std::move(pending));
  std::push_heap(delayed_.begin(), delayed_.end(), &RunsLater);
}

std::optional<PendingTask> PendingTaskQueue::TakeNextReady(TimeTicks now) {
  MoveReadyDelayedTasks(now);
  if (immediate_.empty())
    return std::nullopt;
  PendingTask next = std::move(immediate_.front());
  immediate_.pop_front();
  return next;
}

bool PendingTaskQueue::HasReadyTask(TimeTicks now) const {
  // Being const, this cannot move due tasks over, so it looks at the top of the heap as well.
  return !immediate_.empty() || (!delayed_.empty() && delayed_.front().delayed_run_time <= now);
}

TimeTicks PendingTaskQueue::NextDelayedRunTime() const {
  return delayed_.empty() ? TimeTicks::Max() : delayed_.front().delayed_run_time;
}

std::vector<PendingTask> PendingTaskQueue::TakeAll() {
  std::vector<PendingTask> all;
  all.reserve(immediate_.size() + delayed_.size());
  for (PendingTask& pending : immediate_)
    all.push_back(std::move(pending));
  // These come in heap order, which need not be the order of their due times.
  for (PendingTask& pending : delayed_)
    all.push_back(std::move(pending));
  immediate_.clear();
  delayed_.clear();
  return all;
}

void PendingTaskQueue::MoveReadyDelayedTasks(TimeTicks now) {
  while (!delayed_.empty() && delayed_.front().delayed_run_time <= now) {
    // Puts the earliest task last in the vector, where it can be moved out.
    std::pop_heap(delayed_.begin(), delayed_.end(), &RunsLater);
    immediate_.push_back(std::move(delayed_.back()));
    delayed_.pop_back();
  }
}

}  // namespace base::internal
