// RunLoop: runs the current thread's tasks until told to quit.
//
//   base::SingleThreadTaskExecutor executor;   // makes this thread able to run tasks
//   base::RunLoop run_loop;
//   PostWorkThatEventuallyRuns(run_loop.QuitClosure());
//   run_loop.Run();
//
// A RunLoop runs at most once. Run() inside a task starts a nested loop, which runs tasks too;
// quitting it returns to the task that started it. Quitting an outer loop while a nested one runs
// ends the outer one as soon as the nested one returns.
//
// Quit() ends Run() after the task that is running; QuitWhenIdle() ends it once no task is ready
// to run (delayed tasks that are not due yet do not keep it running). Quitting before Run() makes
// Run() return at once (QuitWhenIdle: once idle).
//
// Threading: a RunLoop belongs to the thread that made it, which must have a RunLoop::Delegate
// (a SingleThreadTaskExecutor, or a base::Thread's own). Run() and RunUntilIdle() are called on
// that thread. Quit(), QuitWhenIdle() and the closures may be called from any thread: from
// another thread they post to the loop's thread. The closures are safe to run after the RunLoop
// is gone; they then do nothing.
#ifndef ENGINE_BASE_RUN_LOOP_H_
#define ENGINE_BASE_RUN_LOOP_H_

#include <memory>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"
#include "engine/base/weak_ptr.h"

namespace base {

class RunLoop {
 public:
  // The machinery of one thread that RunLoops drive. Registered for its thread while it lives.
  // Called on that thread only.
  class Delegate {
   public:
    Delegate(const Delegate&) = delete;
    Delegate& operator=(const Delegate&) = delete;

    // Runs tasks until Quit(); re-entered for nested loops.
    virtual void Run() = 0;
    // Ends the innermost Run() once the running task returns.
    virtual void Quit() = 0;
    // The runner whose tasks this delegate runs, used to reach the thread from elsewhere.
    virtual const std::shared_ptr<SingleThreadTaskRunner>& GetTaskRunner() const = 0;

   protected:
    Delegate();
    virtual ~Delegate();

    // Registers this as the calling thread's delegate, until destroyed. One per thread.
    void BindToCurrentThread();
    // For implementations, when no task is ready: true when the innermost running RunLoop asked
    // to quit once idle. The implementation then calls Quit().
    bool ShouldQuitWhenIdle() const;

   private:
    friend class RunLoop;

    bool bound_ = false;
    // Innermost last.
    std::vector<RunLoop*> active_run_loops_;
  };

  RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  void Run();
  // Runs every ready task, and those they post, then returns.
  void RunUntilIdle();

  void Quit();
  void QuitWhenIdle();
  RepeatingClosure QuitClosure();
  RepeatingClosure QuitWhenIdleClosure();

  bool running() const { return running_; }

  // For code that cannot reach the RunLoop object. On the calling thread:
  static bool IsRunningOnCurrentThread();
  static bool IsNestedOnCurrentThread();
  // Asks the innermost running loop to quit once idle; does nothing when none runs.
  static void QuitCurrentWhenIdle();

 private:
  bool BeforeRun();
  void AfterRun();
  bool CalledOnOriginThread() const;

  Delegate* const delegate_;
  // Kept so that Quit() from another thread can reach the loop's thread.
  const std::shared_ptr<SingleThreadTaskRunner> origin_task_runner_;

  bool run_called_ = false;
  bool running_ = false;
  bool quit_called_ = false;
  bool quit_when_idle_ = false;

  WeakPtrFactory<RunLoop> weak_factory_{this};
  // Made once, on the origin thread, so that the closures can be made on any thread.
  const WeakPtr<RunLoop> weak_this_ = weak_factory_.GetWeakPtr();
};

}  // namespace base

#endif  // ENGINE_BASE_RUN_LOOP_H_
