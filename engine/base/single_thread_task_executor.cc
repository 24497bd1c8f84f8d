#include "engine/base/single_thread_task_executor.h"
#include "engine/base/trace_event.h"

#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/current_thread.h"
#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/message_pump_default.h"
#include "engine/base/observer_list.h"
#include "engine/base/pending_task_queue.h"
#include "engine/base/run_loop.h"

namespace base {
namespace {

// The thread's task runner: the only part of the executor that other threads touch.
class ExecutorTaskRunner : public SingleThreadTaskRunner {
 public:
  ExecutorTaskRunner() = default;

  // TaskRunner:
  bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay) override {
    CHECK(!task.is_null()) << "posting a null task from " << from_here.ToString() << " ";
    AutoLock hold(lock_);
    // A refused task is destroyed by the caller's frame, on the posting thread, after the lock
    // is released: its destructor may post again.
    if (!accepting_tasks_)
      return false;
    queue_.Push(from_here, std::move(task), delay, TimeTicks::Now());
    // The executor's own thread is running, not waiting: its pump asks for work again before it
    // waits, so only other threads need to wake it.
    if (pump_ && !RunsTasksInCurrentSequence())
      pump_->ScheduleWork();
    return true;
  }

  // SequencedTaskRunner:
  bool RunsTasksInCurrentSequence() const override {
    return bound_thread_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

  // On the executor's thread.
  void BindToCurrentThread(MessagePump* pump) {
    AutoLock hold(lock_);
    bound_thread_.store(std::this_thread::get_id(), std::memory_order_release);
    pump_ = pump;
  }

  std::optional<internal::PendingTask> TakeNextReadyTask() {
    AutoLock hold(lock_);
    return queue_.TakeNextReady(TimeTicks::Now());
  }

  MessagePump::Delegate::NextWorkInfo GetNextWorkInfo() {
    AutoLock hold(lock_);
    if (queue_.HasReadyTask(TimeTicks::Now()))
      return {.is_immediate = true};
    return {.is_immediate = false, .delayed_run_time = queue_.NextDelayedRunTime()};
  }

  // Hands back the tasks that have not run; later posts are taken as before.
  std::vector<internal::PendingTask> TakePendingTasks() {
    AutoLock hold(lock_);
    return queue_.TakeAll();
  }

  // Refuses every later task and hands back those that never ran.
  std::vector<internal::PendingTask> StopAcceptingTasks() {
    AutoLock hold(lock_);
    accepting_tasks_ = false;
    pump_ = nullptr;
    return queue_.TakeAll();
  }

  // Once the executor is gone no thread runs this runner's tasks; a later thread that happens to
  // get the same id must not pass for it.
  void Unbind() { bound_thread_.store(std::thread::id(), std::memory_order_release); }

 private:
  mutable Lock lock_;
  internal::PendingTaskQueue queue_;
  bool accepting_tasks_ = true;
  // Owned by the executor; cleared under the lock before the pump is destroyed.
  MessagePump* pump_ = nullptr;
  std::atomic<std::thread::id> bound_thread_;
};

// The task observers of the calling thread's executor, for CurrentThread; set while an executor
// is bound to the thread.
thread_local ObserverList<TaskObserver>* t_current_task_observers = nullptr;
// The runner of the calling thread's executor, while one is bound to the thread.
thread_local ExecutorTaskRunner* t_current_runner = nullptr;

}  // namespace

// Runs the executor's tasks for the RunLoops of its thread.
class SingleThreadTaskExecutor::Controller final : public RunLoop::Delegate,
                                                   public MessagePump::Delegate {
 public:
  Controller()
      : task_runner_(std::make_shared<ExecutorTaskRunner>()), public_task_runner_(task_runner_) {}

  ~Controller() override {
    CHECK(!pump_ || task_runner_->RunsTasksInCurrentSequence())
        << "a task executor must be destroyed on the thread it serves ";
    std::vector<internal::PendingTask> never_run = task_runner_->StopAcceptingTasks();
    never_run.clear();
    default_scope_.reset();
    task_runner_->Unbind();
    if (t_current_task_observers == &task_observers_)
      t_current_task_observers = nullptr;
    if (t_current_runner == task_runner_.get())
      t_current_runner = nullptr;
  }

  void BindToCurrentThread(std::unique_ptr<MessagePump> pump) {
    CHECK(!pump_);
    pump_ = pump ? std::move(pump) : std::make_unique<MessagePumpDefault>();
    RunLoop::Delegate::BindToCurrentThread();
    default_scope_.emplace(public_task_runner_);
    task_runner_->BindToCurrentThread(pump_.get());
    t_current_task_observers = &task_observers_;
    t_current_runner = task_runner_.get();
  }

  const std::shared_ptr<SingleThreadTaskRunner>& task_runner() const { return public_task_runner_; }

  // RunLoop::Delegate:
  void Run() override { pump_->Run(this); }
  void Quit() override { pump_->Quit(); }
  const std::shared_ptr<SingleThreadTaskRunner>& GetTaskRunner() const override {
    return public_task_runner_;
  }

  // MessagePump::Delegate:
  NextWorkInfo DoWork() override {
    if (std::optional<internal::PendingTask> pending = task_runner_->TakeNextReadyTask()) {
      for (TaskObserver& observer : task_observers_)
        observer.WillProcessTask();
      TRACE_EVENT2("toplevel", "RunTask", "src_file", pending->posted_from.file_name(), "src_func",
                   pending->posted_from.function_name());
      std::move(pending->task).Run();
      for (TaskObserver& observer : task_observers_)
        observer.DidProcessTask();
    }
    return task_runner_->GetNextWorkInfo();
  }
  void DoIdleWork() override {
    if (ShouldQuitWhenIdle())
      Quit();
  }
  void WillRunNativeWork() override {
    for (TaskObserver& observer : task_observers_)
      observer.WillProcessTask();
  }
  void DidRunNativeWork() override {
    for (TaskObserver& observer : task_observers_)
      observer.DidProcessTask();
  }

 private:
  const std::shared_ptr<ExecutorTaskRunner> task_runner_;
  const std::shared_ptr<SingleThreadTaskRunner> public_task_runner_;
  std::unique_ptr<MessagePump> pump_;
  std::optional<CurrentDefaultTaskRunnerScope> default_scope_;
  ObserverList<TaskObserver> task_observers_;
};

SingleThreadTaskExecutor::SingleThreadTaskExecutor(std::unique_ptr<MessagePump> pump)
    : SingleThreadTaskExecutor(UnboundTag()) {
  BindToCurrentThread(std::move(pump));
}

SingleThreadTaskExecutor::SingleThreadTaskExecutor(UnboundTag)
    : controller_(std::make_unique<Controller>()) {}

SingleThreadTaskExecutor::~SingleThreadTaskExecutor() = default;

const std::shared_ptr<SingleThreadTaskRunner>& SingleThreadTaskExecutor::task_runner() const {
  return controller_->task_runner();
}

// static
void SingleThreadTaskExecutor::DropPendingTasksOfCurrentThread() {
  if (!t_current_runner)
    return;
  // Destroyed outside the runner's lock: their destructors may post, and what they post goes too.
  for (;;) {
    std::vector<internal::PendingTask> dropped = t_current_runner->TakePendingTasks();
    if (dropped.empty())
      return;
    dropped.clear();
  }
}

void SingleThreadTaskExecutor::BindToCurrentThread(std::unique_ptr<MessagePump> pump) {
  controller_->BindToCurrentThread(std::move(pump));
}

bool CurrentThread::IsSet() {
  return t_current_task_observers != nullptr;
}

void CurrentThread::AddTaskObserver(TaskObserver* observer) {
  CHECK(t_current_task_observers) << "this thread has no task loop to observe ";
  t_current_task_observers->AddObserver(observer);
}

void CurrentThread::RemoveTaskObserver(TaskObserver* observer) {
  if (t_current_task_observers)
    t_current_task_observers->RemoveObserver(observer);
}

}  // namespace base
