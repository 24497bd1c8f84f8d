#include "engine/base/task_runner.h"

#include "engine/base/logging.h"

namespace base {
namespace {

thread_local std::shared_ptr<SequencedTaskRunner>* t_current_sequenced = nullptr;
thread_local std::shared_ptr<SingleThreadTaskRunner>* t_current_single_thread = nullptr;

const std::shared_ptr<SequencedTaskRunner>& NullSequenced() {
  static const std::shared_ptr<SequencedTaskRunner> null;
  return null;
}

const std::shared_ptr<SingleThreadTaskRunner>& NullSingleThread() {
  static const std::shared_ptr<SingleThreadTaskRunner> null;
  return null;
}

}  // namespace

bool TaskRunner::PostTaskAndReply(const Location& from_here, OnceClosure task, OnceClosure reply) {
  CHECK(SequencedTaskRunner::HasCurrentDefault())
      << "PostTaskAndReply needs a current default task runner for the reply ";
  std::shared_ptr<SequencedTaskRunner> reply_runner = SequencedTaskRunner::GetCurrentDefault();
  return PostTask(from_here,
                  BindOnce(
                      [](Location from_here, OnceClosure task, OnceClosure reply,
                         std::shared_ptr<SequencedTaskRunner> reply_runner) {
                        std::move(task).Run();
                        reply_runner->PostTask(from_here, std::move(reply));
                      },
                      from_here, std::move(task), std::move(reply), std::move(reply_runner)));
}

bool SequencedTaskRunner::PostDeleteTask(const Location& from_here,
                                         const void* object,
                                         void (*deleter)(const void*)) {
  return PostTask(from_here, BindOnce(deleter, object));
}

const std::shared_ptr<SequencedTaskRunner>& SequencedTaskRunner::GetCurrentDefault() {
  CHECK(t_current_sequenced) << "no current default task runner on this thread ";
  return *t_current_sequenced;
}

bool SequencedTaskRunner::HasCurrentDefault() {
  return t_current_sequenced != nullptr;
}

const std::shared_ptr<SingleThreadTaskRunner>& SingleThreadTaskRunner::GetCurrentDefault() {
  CHECK(t_current_single_thread) << "no current default single-thread task runner here ";
  return *t_current_single_thread;
}

bool SingleThreadTaskRunner::HasCurrentDefault() {
  return t_current_single_thread != nullptr;
}

CurrentDefaultTaskRunnerScope::CurrentDefaultTaskRunnerScope(
    std::shared_ptr<SequencedTaskRunner> task_runner)
    : previous_sequenced_(t_current_sequenced ? *t_current_sequenced : NullSequenced()),
      previous_single_thread_(t_current_single_thread ? *t_current_single_thread
                                                      : NullSingleThread()) {
  CHECK(task_runner);
  if (!t_current_sequenced)
    t_current_sequenced = new std::shared_ptr<SequencedTaskRunner>;
  *t_current_sequenced = std::move(task_runner);
  // A sequenced runner hides the outer single-thread one: code here must not assume a thread.
  if (t_current_single_thread) {
    delete t_current_single_thread;
    t_current_single_thread = nullptr;
  }
}

CurrentDefaultTaskRunnerScope::CurrentDefaultTaskRunnerScope(
    std::shared_ptr<SingleThreadTaskRunner> task_runner)
    : previous_sequenced_(t_current_sequenced ? *t_current_sequenced : NullSequenced()),
      previous_single_thread_(t_current_single_thread ? *t_current_single_thread
                                                      : NullSingleThread()) {
  CHECK(task_runner);
  if (!t_current_sequenced)
    t_current_sequenced = new std::shared_ptr<SequencedTaskRunner>;
  if (!t_current_single_thread)
    t_current_single_thread = new std::shared_ptr<SingleThreadTaskRunner>;
  *t_current_sequenced = task_runner;
  *t_current_single_thread = std::move(task_runner);
}

CurrentDefaultTaskRunnerScope::~CurrentDefaultTaskRunnerScope() {
  auto restore = [](auto*& slot, auto previous) {
    if (previous) {
      if (!slot)
        slot = new std::remove_reference_t<decltype(*slot)>;
      *slot = std::move(previous);
    } else if (slot) {
      delete slot;
      slot = nullptr;
    }
  };
  restore(t_current_sequenced, std::move(previous_sequenced_));
  restore(t_current_single_thread, std::move(previous_single_thread_));
}

}  // namespace base
