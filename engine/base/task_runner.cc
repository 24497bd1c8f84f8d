/*
 * Keeps two slots per thread that name its current default runners, and builds replies and
 * deletions on top of PostTask(). A CurrentDefaultTaskRunnerScope fills both slots and puts the
 * earlier values back when it ends; the static getters only read them. PostTaskAndReply() takes
 * the reply's destination from the sequenced slot, so a scope must be live on the calling thread
 * first.
 */
#include "engine/base/task_runner.h"

#include "engine/base/logging.h"

namespace base {
namespace {

// Null means that no default is set. SetSlot() never leaves a cell holding a null runner, so
// HasCurrentDefault() need only test the pointer.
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

// Points a thread's slot at `runner`, or clears it for a null runner. The slots are heap cells
// rather than thread_local shared_ptrs so that no destructor runs for them at thread exit.
template <typename Runner>
void SetSlot(std::shared_ptr<Runner>*& slot, std::shared_ptr<Runner> runner) {
  if (!runner) {
    delete slot;
    slot = nullptr;
    return;
  }
  if (!slot)
    slot = new std::shared_ptr<Runner>;
  *slot = std::move(runner);
}

}  // namespace

bool TaskRunner::PostTaskAndReply(const Location& from_here, OnceClosure task, OnceClosure reply) {
  CHECK(SequencedTaskRunner::HasCurrentDefault())
      << "PostTaskAndReply needs a current default task runner for the reply ";
  // Taken before posting: inside the posted lambda the current default is that of whichever
  // sequence runs the task, not the caller's.
  std::shared_ptr<SequencedTaskRunner> reply_runner = SequencedTaskRunner::GetCurrentDefault();
  // The result covers the first post only. Whether the reply was accepted is known later, on the
  // other sequence, and is not reported.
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
  // The closure holds a bare pointer, so destroying a refused one does not touch the object.
  return PostTask(from_here, BindOnce(deleter, object));
}

const std::shared_ptr<SequencedTaskRunner>& SequencedTaskRunner::GetCurrentDefault() {
  CHECK(t_current_sequenced) << "no current default task runner on this thread ";
  // This refers to the slot's own cell: a nested scope changes the runner seen through it, and the
  // end of the outermost scope deletes it. Copy the shared_ptr to keep the runner.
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
    : CurrentDefaultTaskRunnerScope(std::move(task_runner), nullptr) {}

// The runner is passed twice, so both getters name the same one inside the scope.
CurrentDefaultTaskRunnerScope::CurrentDefaultTaskRunnerScope(
    std::shared_ptr<SingleThreadTaskRunner> task_runner)
    : CurrentDefaultTaskRunnerScope(task_runner, task_runner) {}

CurrentDefaultTaskRunnerScope::CurrentDefaultTaskRunnerScope(
    std::shared_ptr<SequencedTaskRunner> sequenced,
    std::shared_ptr<SingleThreadTaskRunner> single_thread)
    : previous_sequenced_(t_current_sequenced ? *t_current_sequenced : NullSequenced()),
      previous_single_thread_(t_current_single_thread ? *t_current_single_thread
                                                      : NullSingleThread()) {
  // Only the sequenced runner is required; a null single-thread runner empties that slot.
  CHECK(sequenced);
  // A sequenced runner without a thread hides the outer single-thread one: code here must not
  // assume a thread.
  SetSlot(t_current_sequenced, std::move(sequenced));
  SetSlot(t_current_single_thread, std::move(single_thread));
}

// Scopes must end in reverse order on the thread that made them. With B nested in A, B puts A's
// runners back, then A restores its saved nulls and both slots are empty again.
CurrentDefaultTaskRunnerScope::~CurrentDefaultTaskRunnerScope() {
  SetSlot(t_current_sequenced, std::move(previous_sequenced_));
  SetSlot(t_current_single_thread, std::move(previous_single_thread_));
}

}  // namespace base
