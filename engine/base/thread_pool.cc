#include "engine/base/thread_pool.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/condition_variable.h"
#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/pending_task_queue.h"
#include "engine/base/platform_thread.h"

namespace base {
namespace internal {

class PoolSequence;

namespace {

// What the calling worker runs: the sequence of the running task, and the worker's pool.
thread_local const PoolSequence* t_current_sequence = nullptr;
thread_local const ThreadPoolCore* t_current_pool = nullptr;

size_t DefaultWorkerCount() {
  return std::max<size_t>(2, std::thread::hardware_concurrency());
}

}  // namespace

// Shared by the pool object and its runners; runners keep it alive after the pool object is
// gone, so that their posts can be refused.
class ThreadPoolCore {
 public:
  explicit ThreadPoolCore(std::string name) : name_(std::move(name)) {}
  ThreadPoolCore(const ThreadPoolCore&) = delete;
  ThreadPoolCore& operator=(const ThreadPoolCore&) = delete;
  ~ThreadPoolCore() = default;

  void Start(size_t num_workers);
  void Shutdown();
  bool PostTask(const std::shared_ptr<PoolSequence>& sequence,
                const Location& from_here,
                OnceClosure task,
                TimeDelta delay);
  uint64_t FlushForTesting();

 private:
  enum class State { kNotStarted, kRunning, kShuttingDown, kShutDown };

  // A sequence got a delayed task: the time at which to look at it again.
  struct WakeUp {
    TimeTicks time;
    std::shared_ptr<PoolSequence> sequence;
  };
  struct Work {
    std::shared_ptr<PoolSequence> sequence;
    PendingTask task;
  };

  // For the min-heap of wake-ups.
  static bool WakesLater(const WakeUp& a, const WakeUp& b) { return a.time > b.time; }

  void WorkerMain(size_t index);
  // Starts workers until every ready sequence (and the earliest wake-up) has one that is free to
  // take it, within the pool's bound. `busy_caller` is a worker about to look for work itself.
  void AddWorkersForWorkLocked(bool busy_caller);
  // Blocks until a task is ready; none once the pool has drained at shutdown.
  std::optional<Work> WaitForWorkLocked();
  // `by_worker`: called by the worker that ran the sequence's last task, which takes the next one.
  void ScheduleSequenceLocked(const std::shared_ptr<PoolSequence>& sequence,
                              TimeTicks now,
                              bool by_worker = false);
  void ScheduleWokenSequencesLocked(TimeTicks now);
  // The clock as the queues see it: frozen when shutdown starts, so that delayed tasks that come
  // due while the pool drains are dropped like the others that were not due by then.
  TimeTicks NowLocked() const;
  std::vector<PendingTask> TakeAllTasksLocked();

  const std::string name_;

  Lock lock_;
  // Workers start when work arrives, not with the pool: a process that never posts keeps no idle
  // threads. Added under the lock while running; joined by Shutdown() once no more can be added.
  std::vector<std::thread> workers_;
  size_t max_workers_ = 0;
  // Workers waiting for work.
  size_t idle_workers_ = 0;
  ConditionVariable work_available_{&lock_};
  // Tasks taken by a worker and not finished yet, and tasks finished since the start: what
  // FlushForTesting() waits on and answers.
  size_t running_tasks_ = 0;
  uint64_t finished_tasks_ = 0;
  ConditionVariable flushed_{&lock_};
  State state_ = State::kNotStarted;
  TimeTicks shutdown_started_;
  // Sequences with a ready task that no worker has taken yet, oldest first.
  std::deque<std::shared_ptr<PoolSequence>> ready_sequences_;
  std::vector<WakeUp> wake_ups_;
};

// A sequenced runner of the pool. A parallel runner makes one per task.
class PoolSequence final : public SequencedTaskRunner,
                           public std::enable_shared_from_this<PoolSequence> {
 public:
  PoolSequence(std::shared_ptr<ThreadPoolCore> core, bool is_parallel)
      : core_(std::move(core)), is_parallel_(is_parallel) {}

  // TaskRunner:
  bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay) override {
    return core_->PostTask(shared_from_this(), from_here, std::move(task), delay);
  }

  // SequencedTaskRunner:
  bool RunsTasksInCurrentSequence() const override { return t_current_sequence == this; }

  void RunTask(PendingTask pending) {
    const PoolSequence* outer = std::exchange(t_current_sequence, this);
    if (is_parallel_) {
      std::move(pending.task).Run();
    } else {
      CurrentDefaultTaskRunnerScope default_runner(
          std::static_pointer_cast<SequencedTaskRunner>(shared_from_this()));
      std::move(pending.task).Run();
    }
    t_current_sequence = outer;
  }

  // Guarded by the core's lock.
  PendingTaskQueue queue;
  // In the ready list, or running on a worker.
  bool scheduled = false;

 private:
  const std::shared_ptr<ThreadPoolCore> core_;
  const bool is_parallel_;
};

class PoolParallelTaskRunner final : public TaskRunner {
 public:
  explicit PoolParallelTaskRunner(std::shared_ptr<ThreadPoolCore> core) : core_(std::move(core)) {}

  // TaskRunner:
  bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay) override {
    auto sequence = std::make_shared<PoolSequence>(core_, /*is_parallel=*/true);
    return sequence->PostDelayedTask(from_here, std::move(task), delay);
  }

 private:
  const std::shared_ptr<ThreadPoolCore> core_;
};

void ThreadPoolCore::Start(size_t num_workers) {
  AutoLock hold(lock_);
  CHECK(state_ == State::kNotStarted) << "a worker pool starts only once ";
  CHECK_GT(num_workers, 0u);
  state_ = State::kRunning;
  max_workers_ = num_workers;
  // Tasks posted before the start.
  AddWorkersForWorkLocked(/*busy_caller=*/false);
}

void ThreadPoolCore::AddWorkersForWorkLocked(bool busy_caller) {
  if (state_ != State::kRunning)
    return;
  const size_t wanted = ready_sequences_.size() + (wake_ups_.empty() ? 0 : 1);
  size_t free_workers = idle_workers_ + (busy_caller ? 1 : 0);
  while (free_workers < wanted && workers_.size() < max_workers_) {
    try {
      workers_.emplace_back(&ThreadPoolCore::WorkerMain, this, workers_.size());
    } catch (const std::system_error& error) {
      LOG(ERROR) << "worker pool \"" << name_ << "\" has " << workers_.size()
                 << " workers; cannot start more: " << error.what();
      CHECK(!workers_.empty()) << "worker pool \"" << name_ << "\" has no worker ";
      return;
    }
    // Counted as free from now on: it takes work as soon as it gets the lock.
    ++free_workers;
    ++idle_workers_;
  }
}

void ThreadPoolCore::Shutdown() {
  CHECK(t_current_pool != this) << "a worker pool cannot be shut down from its own task ";
  {
    AutoLock hold(lock_);
    if (state_ == State::kShuttingDown || state_ == State::kShutDown)
      return;
    state_ = State::kShuttingDown;
    shutdown_started_ = TimeTicks::Now();
    work_available_.Broadcast();
    flushed_.Broadcast();
  }
  // No worker is added once shutdown has started, so the list holds still.
  for (std::thread& worker : workers_)
    worker.join();
  workers_.clear();
  std::vector<PendingTask> never_run;
  {
    AutoLock hold(lock_);
    state_ = State::kShutDown;
    never_run = TakeAllTasksLocked();
  }
  // Outside the lock: destructors of bound values may post, which is refused now.
}

bool ThreadPoolCore::PostTask(const std::shared_ptr<PoolSequence>& sequence,
                              const Location& from_here,
                              OnceClosure task,
                              TimeDelta delay) {
  CHECK(!task.is_null()) << "posting a null task from " << from_here.ToString() << " ";
  AutoLock hold(lock_);
  // A refused task is destroyed by the caller's frame, on the posting thread, after the lock is
  // released.
  if (state_ == State::kShuttingDown || state_ == State::kShutDown)
    return false;
  TimeTicks now = NowLocked();
  sequence->queue.Push(from_here, std::move(task), delay, now);
  if (delay.is_positive()) {
    wake_ups_.push_back({now + delay, sequence});
    std::push_heap(wake_ups_.begin(), wake_ups_.end(), &WakesLater);
    // A waiting worker may be sleeping towards a later wake-up; without one, one starts.
    work_available_.Signal();
    AddWorkersForWorkLocked(/*busy_caller=*/false);
  } else {
    ScheduleSequenceLocked(sequence, now);
  }
  return true;
}

void ThreadPoolCore::WorkerMain(size_t index) {
  PlatformThread::SetName(name_ + "Worker" + std::to_string(index));
  t_current_pool = this;
  AutoLock hold(lock_);
  // Counted as idle by whoever started it, until it first waits.
  --idle_workers_;
  while (std::optional<Work> work = WaitForWorkLocked()) {
    ++running_tasks_;
    {
      AutoUnlock unlocked(lock_);
      work->sequence->RunTask(std::move(work->task));
    }
    --running_tasks_;
    ++finished_tasks_;
    work->sequence->scheduled = false;
    ScheduleSequenceLocked(work->sequence, NowLocked(), /*by_worker=*/true);
    if (running_tasks_ == 0 && ready_sequences_.empty())
      flushed_.Broadcast();
    // When `work` held the last reference to its sequence, that sequence has no task left (a
    // sequence with one is in the ready list or has a wake-up), so releasing it here under the
    // lock destroys no task.
  }
  t_current_pool = nullptr;
}

std::optional<ThreadPoolCore::Work> ThreadPoolCore::WaitForWorkLocked() {
  for (;;) {
    TimeTicks now = NowLocked();
    ScheduleWokenSequencesLocked(now);
    AddWorkersForWorkLocked(/*busy_caller=*/true);
    if (!ready_sequences_.empty()) {
      std::shared_ptr<PoolSequence> sequence = std::move(ready_sequences_.front());
      ready_sequences_.pop_front();
      std::optional<PendingTask> task = sequence->queue.TakeNextReady(now);
      // A sequence is in the ready list only while it has a ready task, and only its worker
      // takes tasks from it.
      CHECK(task);
      return Work{std::move(sequence), std::move(*task)};
    }
    if (state_ == State::kShuttingDown)
      return std::nullopt;
    ++idle_workers_;
    work_available_.TimedWaitUntil(wake_ups_.empty() ? TimeTicks::Max() : wake_ups_.front().time);
    --idle_workers_;
  }
}

void ThreadPoolCore::ScheduleSequenceLocked(const std::shared_ptr<PoolSequence>& sequence,
                                            TimeTicks now,
                                            bool by_worker) {
  if (sequence->scheduled || !sequence->queue.HasReadyTask(now))
    return;
  sequence->scheduled = true;
  ready_sequences_.push_back(sequence);
  work_available_.Signal();
  AddWorkersForWorkLocked(by_worker);
}

void ThreadPoolCore::ScheduleWokenSequencesLocked(TimeTicks now) {
  while (!wake_ups_.empty() && wake_ups_.front().time <= now) {
    std::pop_heap(wake_ups_.begin(), wake_ups_.end(), &WakesLater);
    std::shared_ptr<PoolSequence> sequence = std::move(wake_ups_.back().sequence);
    wake_ups_.pop_back();
    ScheduleSequenceLocked(sequence, now, /*by_worker=*/true);
  }
}

uint64_t ThreadPoolCore::FlushForTesting() {
  CHECK(t_current_pool != this) << "a worker pool cannot wait for its own tasks ";
  AutoLock hold(lock_);
  // A pool that is not running runs nothing more: waiting would never end.
  while (state_ == State::kRunning && (running_tasks_ > 0 || !ready_sequences_.empty()))
    flushed_.Wait();
  return finished_tasks_;
}

TimeTicks ThreadPoolCore::NowLocked() const {
  TimeTicks now = TimeTicks::Now();
  if (state_ == State::kShuttingDown || state_ == State::kShutDown)
    return std::min(now, shutdown_started_);
  return now;
}

std::vector<PendingTask> ThreadPoolCore::TakeAllTasksLocked() {
  // Every sequence that still holds a task is in the ready list (an immediate or due task) or
  // has a wake-up (a delayed one).
  std::vector<PendingTask> all;
  auto take_from = [&all](const std::shared_ptr<PoolSequence>& sequence) {
    for (PendingTask& pending : sequence->queue.TakeAll())
      all.push_back(std::move(pending));
  };
  for (const std::shared_ptr<PoolSequence>& sequence : ready_sequences_)
    take_from(sequence);
  for (const WakeUp& wake_up : wake_ups_)
    take_from(wake_up.sequence);
  ready_sequences_.clear();
  wake_ups_.clear();
  return all;
}

}  // namespace internal

namespace {

Lock& ProcessWidePoolLock() {
  static Lock* lock = new Lock;
  return *lock;
}

// Guarded by ProcessWidePoolLock().
ThreadPoolInstance* g_process_wide_pool = nullptr;

}  // namespace

// static
void ThreadPoolInstance::Create(std::string name) {
  auto pool = std::make_unique<ThreadPoolInstance>(std::move(name));
  AutoLock hold(ProcessWidePoolLock());
  CHECK(!g_process_wide_pool) << "the process already has a worker pool ";
  g_process_wide_pool = pool.release();
}

// static
ThreadPoolInstance* ThreadPoolInstance::Get() {
  AutoLock hold(ProcessWidePoolLock());
  return g_process_wide_pool;
}

// static
void ThreadPoolInstance::Set(std::unique_ptr<ThreadPoolInstance> pool) {
  std::unique_ptr<ThreadPoolInstance> previous;
  {
    AutoLock hold(ProcessWidePoolLock());
    previous.reset(std::exchange(g_process_wide_pool, pool.release()));
  }
  // Shut down outside the lock: draining tasks may post to the process-wide pool.
}

// static
std::shared_ptr<internal::ThreadPoolCore> ThreadPoolInstance::GetProcessWideCore() {
  AutoLock hold(ProcessWidePoolLock());
  return g_process_wide_pool ? g_process_wide_pool->core_ : nullptr;
}

ThreadPoolInstance::ThreadPoolInstance(std::string name)
    : core_(std::make_shared<internal::ThreadPoolCore>(std::move(name))) {}

ThreadPoolInstance::~ThreadPoolInstance() {
  Shutdown();
}

void ThreadPoolInstance::Start() {
  Start(InitParams());
}

void ThreadPoolInstance::Start(const InitParams& params) {
  core_->Start(params.max_num_workers ? params.max_num_workers : internal::DefaultWorkerCount());
}

void ThreadPoolInstance::Shutdown() {
  core_->Shutdown();
}

uint64_t ThreadPoolInstance::FlushForTesting() {
  return core_->FlushForTesting();
}

bool ThreadPoolInstance::PostDelayedTask(const Location& from_here,
                                         OnceClosure task,
                                         TimeDelta delay) {
  return CreateTaskRunner()->PostDelayedTask(from_here, std::move(task), delay);
}

std::shared_ptr<TaskRunner> ThreadPoolInstance::CreateTaskRunner() {
  return std::make_shared<internal::PoolParallelTaskRunner>(core_);
}

std::shared_ptr<SequencedTaskRunner> ThreadPoolInstance::CreateSequencedTaskRunner() {
  return std::make_shared<internal::PoolSequence>(core_, /*is_parallel=*/false);
}

// static
bool ThreadPool::PostTask(const Location& from_here, OnceClosure task) {
  return PostDelayedTask(from_here, std::move(task), TimeDelta());
}

// static
bool ThreadPool::PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay) {
  std::shared_ptr<internal::ThreadPoolCore> core = ThreadPoolInstance::GetProcessWideCore();
  if (!core)
    return false;
  return internal::PoolParallelTaskRunner(std::move(core))
      .PostDelayedTask(from_here, std::move(task), delay);
}

// static
bool ThreadPool::PostTaskAndReply(const Location& from_here, OnceClosure task, OnceClosure reply) {
  std::shared_ptr<internal::ThreadPoolCore> core = ThreadPoolInstance::GetProcessWideCore();
  if (!core)
    return false;
  return internal::PoolParallelTaskRunner(std::move(core))
      .PostTaskAndReply(from_here, std::move(task), std::move(reply));
}

// static
std::shared_ptr<TaskRunner> ThreadPool::CreateTaskRunner() {
  std::shared_ptr<internal::ThreadPoolCore> core = ThreadPoolInstance::GetProcessWideCore();
  CHECK(core) << "no worker pool: call ThreadPoolInstance::Create() first ";
  return std::make_shared<internal::PoolParallelTaskRunner>(std::move(core));
}

// static
std::shared_ptr<SequencedTaskRunner> ThreadPool::CreateSequencedTaskRunner() {
  std::shared_ptr<internal::ThreadPoolCore> core = ThreadPoolInstance::GetProcessWideCore();
  CHECK(core) << "no worker pool: call ThreadPoolInstance::Create() first ";
  return std::make_shared<internal::PoolSequence>(std::move(core), /*is_parallel=*/false);
}

}  // namespace base
