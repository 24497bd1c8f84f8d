// Test helper: runs the calling thread's ready tasks and the process-wide worker pool's until
// neither has any left, for tests whose work hops to the pool and back (a file read on a worker
// whose answer is posted to the test's thread).
#ifndef ENGINE_BASE_TESTING_RUN_UNTIL_IDLE_WITH_POOL_H_
#define ENGINE_BASE_TESTING_RUN_UNTIL_IDLE_WITH_POOL_H_

#include <cstdint>

#include "engine/base/run_loop.h"
#include "engine/base/thread_pool.h"

namespace base::test {

// Like RunLoop().RunUntilIdle(), then waits for the pool and goes round again while the pool
// finished anything in the meantime: a pool task posts its reply before it counts as finished,
// so an unchanged count means no reply can still be on its way. Delayed tasks are not waited for.
inline void RunUntilIdleWithPool() {
  ThreadPoolInstance* pool = ThreadPoolInstance::Get();
  uint64_t finished = pool ? pool->FlushForTesting() : 0;
  for (;;) {
    RunLoop().RunUntilIdle();
    if (!pool)
      return;
    const uint64_t now_finished = pool->FlushForTesting();
    if (now_finished == finished)
      return;
    finished = now_finished;
  }
}

}  // namespace base::test

#endif  // ENGINE_BASE_TESTING_RUN_UNTIL_IDLE_WITH_POOL_H_
