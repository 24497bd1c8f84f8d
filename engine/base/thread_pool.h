// The worker pool: threads that run background tasks, in parallel or in sequences.
//
// ThreadPoolInstance is one pool. The process has at most one process-wide pool, made with
// ThreadPoolInstance::Create() and started by its owner (main() or a test); base::ThreadPool
// posts to it:
//
//   base::ThreadPoolInstance::Create("Brindlex");
//   base::ThreadPoolInstance::Get()->Start();
//   std::shared_ptr<base::SequencedTaskRunner> runner =
//   base::ThreadPool::CreateSequencedTaskRunner(); runner->PostTask(FROM_HERE, ...);
//   ...
//   base::ThreadPoolInstance::Get()->Shutdown();
//
// Order: tasks of one sequenced runner never run at the same time and run in posting order
// (delayed ones once due, by due time and then posting order); inside them that runner is the
// current default SequencedTaskRunner and answers RunsTasksInCurrentSequence() with true. Tasks
// posted to a parallel runner (CreateTaskRunner(), ThreadPool::PostTask()) may run in any order
// and at the same time, with no current default runner.
//
// Tasks posted before Start() wait for it. Shutdown() drains: from the moment it is called every
// post is refused (Post*() answers false and the task is destroyed on the posting thread, so a
// running task cannot post follow-ups), each task that was ready by then (immediate, or delayed
// and due) still runs, and delayed tasks that were not due yet are destroyed without running.
// Shutdown() returns when the workers have ended. A pool that never started runs nothing: its
// tasks are destroyed by Shutdown().
//
// Threading: Create(), Set(), Start() and Shutdown() are called by the pool's owner, never from a
// task of the pool. Get(), the posting functions and every runner may be used from any thread;
// runners may outlive the pool and then refuse tasks.
#ifndef ENGINE_BASE_THREAD_POOL_H_
#define ENGINE_BASE_THREAD_POOL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"

namespace base {

namespace internal {
class ThreadPoolCore;
}  // namespace internal

class ThreadPoolInstance {
 public:
  struct InitParams {
    // The most workers the pool starts. 0: one per processor, and at least two.
    size_t max_num_workers = 0;
  };

  // Makes the process-wide pool, not started yet. There must be none.
  static void Create(std::string name);
  // The process-wide pool, or null.
  static ThreadPoolInstance* Get();
  // Replaces the process-wide pool, shutting the previous one down and destroying it. For tests
  // and the end of main(); `pool` may be null.
  static void Set(std::unique_ptr<ThreadPoolInstance> pool);

  // `name` prefixes the workers' thread names.
  explicit ThreadPoolInstance(std::string name);
  ThreadPoolInstance(const ThreadPoolInstance&) = delete;
  ThreadPoolInstance& operator=(const ThreadPoolInstance&) = delete;
  // Shuts down first when that has not happened.
  ~ThreadPoolInstance();

  // Starts the pool; once per pool. Workers start when work arrives (a ready task with no free
  // worker, or a delayed task with no worker to wait for it), up to the pool's bound, and stay
  // until Shutdown().
  void Start();
  void Start(const InitParams& params);
  // See the file comment. Later calls do nothing.
  void Shutdown();
  // Blocks until no task of the pool is ready or running (delayed tasks not due yet are not
  // waited for), and answers how many tasks the pool has finished since it started: a caller
  // that reads the same count before and after its own work knows the pool ran nothing for it.
  // A pool that is not running answers at once. Never from a task of the pool.
  uint64_t FlushForTesting();

  bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay);
  std::shared_ptr<TaskRunner> CreateTaskRunner();
  std::shared_ptr<SequencedTaskRunner> CreateSequencedTaskRunner();

 private:
  friend class ThreadPool;

  // The core of the process-wide pool, or null. Kept alive by the caller while it posts, so that
  // Set() on another thread cannot pull it away.
  static std::shared_ptr<internal::ThreadPoolCore> GetProcessWideCore();

  std::shared_ptr<internal::ThreadPoolCore> core_;
};

// Posting to the process-wide pool. Posting with no pool answers false; making a runner with no
// pool is a fatal error (a start-up order bug).
class ThreadPool {
 public:
  ThreadPool() = delete;

  static bool PostTask(const Location& from_here, OnceClosure task);
  static bool PostDelayedTask(const Location& from_here, OnceClosure task, TimeDelta delay);
  // Runs `task` in the pool, then `reply` on the calling sequence (which must have a current
  // default task runner).
  static bool PostTaskAndReply(const Location& from_here, OnceClosure task, OnceClosure reply);
  static std::shared_ptr<TaskRunner> CreateTaskRunner();
  static std::shared_ptr<SequencedTaskRunner> CreateSequencedTaskRunner();
};

}  // namespace base

#endif  // ENGINE_BASE_THREAD_POOL_H_
