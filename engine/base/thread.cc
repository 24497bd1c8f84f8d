/*
 * Runs a task loop on a thread of its own, from start to join. The owner makes the executor and
 * its runner before the thread exists, so tasks can be posted at once. ThreadMain() then binds the
 * executor, runs the loop and destroys the executor. Stop() ends the loop by posting
 * QuitWhenIdle() to it, and its join hands the members back to the owner.
 */
#include "engine/base/thread.h"

#include <system_error>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/platform_thread.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"

namespace base {

Thread::Thread(std::string name) : name_(std::move(name)) {}

Thread::~Thread() {
  Stop();
}

bool Thread::Start() {
  return StartWithOptions(Options());
}

bool Thread::StartWithOptions(Options options) {
  // Tests joinable(), not running_: a thread whose loop ended on its own still needs Stop() to
  // join it before a new start.
  CHECK(!thread_.joinable()) << "thread \"" << name_ << "\" is already running ";
  // Clears the last run's signal, which could otherwise release a waiter too early.
  started_.Reset();
  executor_.reset(new SingleThreadTaskExecutor(SingleThreadTaskExecutor::UnboundTag()));
  task_runner_ = executor_->task_runner();
  // Set before the thread exists, so that it cannot overwrite the false that ThreadMain() stores
  // at its end.
  running_ = true;
  try {
    thread_ = std::thread(&Thread::ThreadMain, this, std::move(options.message_pump_factory));
  } catch (const std::system_error& error) {
    LOG(ERROR) << "cannot start thread \"" << name_ << "\": " << error.what();
    running_ = false;
    // Nothing ran on the runner; destroying the executor refuses later tasks.
    executor_.reset();
    return false;
  }
  return true;
}

bool Thread::StartAndWaitForTesting() {
  if (!Start())
    return false;
  WaitUntilThreadStarted();
  return true;
}

void Thread::WaitUntilThreadStarted() {
  if (!thread_.joinable())
    return;
  started_.Wait();
}

void Thread::Stop() {
  if (!thread_.joinable())
    return;
  CHECK(!task_runner_->RunsTasksInCurrentSequence())
      << "thread \"" << name_ << "\" cannot stop itself ";
  // Refused only when the loop already ended on its own; joining is then all that is left.
  // `this` outlives the task: the join below waits for it.
  task_runner_->PostTask(FROM_HERE, BindOnce(&Thread::QuitWhenIdle, this));
  thread_.join();
  running_ = false;
}

bool Thread::IsRunning() const {
  return running_;
}

void Thread::ThreadMain(MessagePumpFactory message_pump_factory) {
  PlatformThread::SetName(name_);
  executor_->BindToCurrentThread(message_pump_factory ? std::move(message_pump_factory).Run()
                                                      : nullptr);
  {
    RunLoop run_loop;
    // Set before Run(), whose tasks include QuitWhenIdle().
    run_loop_ = &run_loop;
    started_.Signal();
    run_loop.Run();
    run_loop_ = nullptr;
  }
  running_ = false;
  executor_.reset();
}

void Thread::QuitWhenIdle() {
  CHECK(run_loop_);
  run_loop_->QuitWhenIdle();
}

}  // namespace base
