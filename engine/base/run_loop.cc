/*
 * Keeps, for each thread, a pointer to its delegate and, in that delegate, a stack of the RunLoops
 * now running. Run() pushes the loop, lets the delegate run tasks and pops the loop again. Quit
 * requests set flags on the loop's own thread, and calls from other threads are posted there
 * first, so the flags and the stack need no lock.
 */
#include "engine/base/run_loop.h"

#include <utility>

#include "engine/base/logging.h"

namespace base {
namespace {

// Not owned: set by BindToCurrentThread() and cleared by the delegate's destructor.
thread_local RunLoop::Delegate* t_delegate = nullptr;

RunLoop::Delegate* CurrentThreadDelegate() {
  CHECK(t_delegate) << "this thread has no task executor to run a RunLoop on ";
  return t_delegate;
}

// Runs `quit` on the loop's thread: at once when already there, else through its task runner.
// A runner that no longer takes tasks means the loop's thread is gone, and so is the loop.
void RunOnOriginThread(const std::shared_ptr<SingleThreadTaskRunner>& origin_task_runner,
                       OnceClosure quit) {
  if (origin_task_runner->RunsTasksInCurrentSequence()) {
    std::move(quit).Run();
    return;
  }
  origin_task_runner->PostTask(FROM_HERE, std::move(quit));
}

}  // namespace

RunLoop::Delegate::Delegate() = default;

RunLoop::Delegate::~Delegate() {
  // Running loops hold a plain pointer to this delegate and use it again in AfterRun().
  CHECK(active_run_loops_.empty()) << "task executor destroyed while a RunLoop runs on it ";
  if (bound_) {
    CHECK(t_delegate == this) << "a task executor must be destroyed on the thread it serves ";
    t_delegate = nullptr;
  }
}

void RunLoop::Delegate::BindToCurrentThread() {
  CHECK(!bound_);
  CHECK(!t_delegate) << "this thread already has a task executor ";
  t_delegate = this;
  bound_ = true;
}

bool RunLoop::Delegate::ShouldQuitWhenIdle() const {
  // Only the innermost loop counts; an outer loop's wish to quit when idle waits until it is
  // innermost again.
  return !active_run_loops_.empty() && active_run_loops_.back()->quit_when_idle_;
}

RunLoop::RunLoop()
    : delegate_(CurrentThreadDelegate()), origin_task_runner_(delegate_->GetTaskRunner()) {}

RunLoop::~RunLoop() {
  // While it runs, the delegate's stack holds a plain pointer to this loop.
  CHECK(!running_) << "RunLoop destroyed while it runs ";
}

void RunLoop::Run() {
  CHECK(CalledOnOriginThread()) << "RunLoop::Run on another thread than the loop's own ";
  // A loop that was told to quit beforehand was never pushed, so AfterRun() must not pop.
  if (!BeforeRun())
    return;
  delegate_->Run();
  AfterRun();
}

void RunLoop::RunUntilIdle() {
  quit_when_idle_ = true;
  Run();
}

void RunLoop::Quit() {
  if (!CalledOnOriginThread()) {
    // Bound to a weak pointer, so the task does nothing if the loop is gone by the time it runs.
    origin_task_runner_->PostTask(FROM_HERE, BindOnce(&RunLoop::Quit, weak_this_));
    return;
  }
  // Recorded even when the delegate is not told: BeforeRun() reads it for a loop not yet started,
  // AfterRun() for an outer one.
  quit_called_ = true;
  // A nested loop keeps running; AfterRun() of the innermost one passes the quit outwards.
  if (running_ && delegate_->active_run_loops_.back() == this)
    delegate_->Quit();
}

void RunLoop::QuitWhenIdle() {
  if (!CalledOnOriginThread()) {
    origin_task_runner_->PostTask(FROM_HERE, BindOnce(&RunLoop::QuitWhenIdle, weak_this_));
    return;
  }
  // Only a flag; the delegate finds it through ShouldQuitWhenIdle() when it runs out of ready
  // tasks.
  quit_when_idle_ = true;
}

RepeatingClosure RunLoop::QuitClosure() {
  // The closure holds the runner and a weak pointer, not the loop itself, so it can outlive the
  // loop.
  return BindRepeating(
      [](const std::shared_ptr<SingleThreadTaskRunner>& origin_task_runner,
         const WeakPtr<RunLoop>& loop) {
        RunOnOriginThread(origin_task_runner, BindOnce(&RunLoop::Quit, loop));
      },
      origin_task_runner_, weak_this_);
}

RepeatingClosure RunLoop::QuitWhenIdleClosure() {
  return BindRepeating(
      [](const std::shared_ptr<SingleThreadTaskRunner>& origin_task_runner,
         const WeakPtr<RunLoop>& loop) {
        RunOnOriginThread(origin_task_runner, BindOnce(&RunLoop::QuitWhenIdle, loop));
      },
      origin_task_runner_, weak_this_);
}

// static
bool RunLoop::IsRunningOnCurrentThread() {
  return t_delegate && !t_delegate->active_run_loops_.empty();
}

// static
bool RunLoop::IsNestedOnCurrentThread() {
  return t_delegate && t_delegate->active_run_loops_.size() > 1;
}

// static
void RunLoop::QuitCurrentWhenIdle() {
  if (!IsRunningOnCurrentThread())
    return;
  t_delegate->active_run_loops_.back()->QuitWhenIdle();
}

bool RunLoop::BeforeRun() {
  CHECK(!run_called_) << "a RunLoop runs only once ";
  run_called_ = true;
  if (quit_called_)
    return false;
  delegate_->active_run_loops_.push_back(this);
  running_ = true;
  return true;
}

void RunLoop::AfterRun() {
  running_ = false;
  // Pop first, so that back() is the enclosing loop. If A was told to quit while nested B ran, B's
  // return finds A's flag here and the delegate ends A's Run().
  delegate_->active_run_loops_.pop_back();
  if (!delegate_->active_run_loops_.empty() && delegate_->active_run_loops_.back()->quit_called_)
    delegate_->Quit();
}

bool RunLoop::CalledOnOriginThread() const {
  return origin_task_runner_->RunsTasksInCurrentSequence();
}

}  // namespace base
