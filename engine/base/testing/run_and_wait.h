// Test helper: runs a piece of work on another thread and waits for it, for tests whose objects
// live on a thread of their own.
#ifndef ENGINE_BASE_TESTING_RUN_AND_WAIT_H_
#define ENGINE_BASE_TESTING_RUN_AND_WAIT_H_

#include <functional>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/waitable_event.h"

namespace base::test {

// Runs `task` on `task_runner` and blocks the calling thread until it has run. The runner must
// take the task (a refused one is a fatal check: the caller would wait for ever).
inline void RunAndWait(TaskRunner& task_runner, std::function<void()> task) {
  WaitableEvent done;
  CHECK(task_runner.PostTask(FROM_HERE, BindOnce(
                                            [](std::function<void()>* task, WaitableEvent* done) {
                                              (*task)();
                                              done->Signal();
                                            },
                                            &task, &done)));
  done.Wait();
}

}  // namespace base::test

#endif  // ENGINE_BASE_TESTING_RUN_AND_WAIT_H_
