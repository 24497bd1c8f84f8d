/*
 * Runs closures on a libuv loop by giving each its own one-shot timer. A post on the loop's thread
 * starts the timer directly; a post from another thread queues the task under the lock and wakes
 * the loop through an async handle, whose callback starts the timers. Shutdown() closes that door
 * first and then the pending timers, and the loop has to run once more for the close callbacks to
 * free the handles.
 */
#include "src/startup/loop_task_runner.h"

#include <limits>
#include <utility>

#include "engine/base/logging.h"

namespace brindlex {

namespace {

// Memory may be released only in the close callback, since libuv still uses the handle between
// uv_close() and that call.
void FreeTimer(uv_handle_t* handle) {
  delete reinterpret_cast<uv_timer_t*>(handle);
}

}  // namespace

LoopTaskRunner::LoopTaskRunner(uv_loop_t* event_loop)
    : event_loop_(event_loop),
      loop_thread_(std::this_thread::get_id()),
      hand_over_(new uv_async_t) {
  CHECK_EQ(uv_async_init(event_loop_, hand_over_, &LoopTaskRunner::OnHandOver), 0);
  hand_over_->data = this;
  // Work that may come from elsewhere does not keep the loop running: the loop ends when its own
  // work does, as Node's would.
  uv_unref(reinterpret_cast<uv_handle_t*>(hand_over_));
}

LoopTaskRunner::~LoopTaskRunner() {
  if (!shut_down_) {
    CHECK(RunsTasksInCurrentSequence()) << "a LoopTaskRunner that was not shut down must be "
                                           "destroyed on its loop's thread ";
    Shutdown();
  }
}

bool LoopTaskRunner::PostDelayedTask(const base::Location& from_here,
                                     base::OnceClosure task,
                                     base::TimeDelta delay) {
  CHECK(!task.is_null()) << "posting a null task from " << from_here.ToString() << " ";
  if (RunsTasksInCurrentSequence()) {
    if (shut_down_)
      return false;
    StartTimer(std::move(task), delay);
    return true;
  }
  base::AutoLock hold(lock_);
  if (!accepting_tasks_)
    return false;
  handed_over_.push_back({std::move(task), delay});
  // Sent while the lock is held: Shutdown() clears `accepting_tasks_` under the same lock before
  // it closes the handle, so no send can reach a closed handle.
  uv_async_send(hand_over_);
  return true;
}

bool LoopTaskRunner::PostNonNestableDelayedTask(const base::Location& from_here,
                                                base::OnceClosure task,
                                                base::TimeDelta delay) {
  return PostDelayedTask(from_here, std::move(task), delay);
}

bool LoopTaskRunner::RunsTasksInCurrentSequence() const {
  return std::this_thread::get_id() == loop_thread_;
}

void LoopTaskRunner::Shutdown() {
  CHECK(RunsTasksInCurrentSequence()) << "LoopTaskRunner::Shutdown on another thread ";
  if (shut_down_)
    return;
  shut_down_ = true;
  std::vector<HandedOverTask> never_started;
  {
    base::AutoLock hold(lock_);
    accepting_tasks_ = false;
    // Swapped out here but destroyed when the function returns, so no task's destructor runs under
    // the lock.
    never_started.swap(handed_over_);
  }
  uv_close(reinterpret_cast<uv_handle_t*>(hand_over_),
           [](uv_handle_t* handle) { delete reinterpret_cast<uv_async_t*>(handle); });
  hand_over_ = nullptr;
  // Destroying a task may post again (refused now) or release references to this runner.
  std::map<uv_timer_t*, base::OnceClosure> pending;
  pending.swap(pending_tasks_);
  for (auto& [timer, task] : pending) {
    uv_timer_stop(timer);
    uv_close(reinterpret_cast<uv_handle_t*>(timer), &FreeTimer);
  }
}

// static
uint64_t LoopTaskRunner::TimerTimeoutFor(base::TimeDelta delay) {
  if (delay.is_max())
    return std::numeric_limits<uint64_t>::max();
  if (delay.InMicroseconds() < 0)
    return 0;
  // Whole milliseconds only: 1999 microseconds become 1.
  return static_cast<uint64_t>(delay.InMilliseconds());
}

void LoopTaskRunner::StartTimer(base::OnceClosure task, base::TimeDelta delay) {
  auto* timer = new uv_timer_t;
  CHECK_EQ(uv_timer_init(event_loop_, timer), 0);
  timer->data = this;
  CHECK_EQ(uv_timer_start(timer, &LoopTaskRunner::OnTimer, TimerTimeoutFor(delay), 0), 0);
  pending_tasks_.emplace(timer, std::move(task));
}

void LoopTaskRunner::StartHandedOverTimers() {
  std::vector<HandedOverTask> tasks;
  {
    base::AutoLock hold(lock_);
    // libuv may merge several sends into one callback, so the whole queue is taken each time. The
    // delays count from here, not from the post.
    tasks.swap(handed_over_);
  }
  for (HandedOverTask& handed : tasks)
    StartTimer(std::move(handed.task), handed.delay);
}

// static
void LoopTaskRunner::OnTimer(uv_timer_t* timer) {
  auto* runner = static_cast<LoopTaskRunner*>(timer->data);
  auto it = runner->pending_tasks_.find(timer);
  if (it == runner->pending_tasks_.end())
    return;
  base::OnceClosure task = std::move(it->second);
  // The entry is removed and the timer closed before the task runs, because the task may call
  // Shutdown() or drop the last reference to the runner; nothing touches the runner afterwards.
  runner->pending_tasks_.erase(it);
  uv_timer_stop(timer);
  uv_close(reinterpret_cast<uv_handle_t*>(timer), &FreeTimer);
  CHECK(!task.is_null());
  std::move(task).Run();
}

// static
void LoopTaskRunner::OnHandOver(uv_async_t* hand_over) {
  static_cast<LoopTaskRunner*>(hand_over->data)->StartHandedOverTimers();
}

}  // namespace brindlex
