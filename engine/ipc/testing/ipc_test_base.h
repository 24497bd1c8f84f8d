// A fixture for IPC tests: the process's I/O thread and a task loop on the test's main thread.
//
// Threading: the test body runs on the main thread; RunUntil() runs its tasks.
#ifndef ENGINE_IPC_TESTING_IPC_TEST_BASE_H_
#define ENGINE_IPC_TESTING_IPC_TEST_BASE_H_

#include <functional>
#include <memory>
#include <utility>

#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/ipc/ipc_support.h"
#include "gtest/gtest.h"

namespace ipc::test {

class IpcTest : public testing::Test {
 protected:
  IpcTest() = default;
  // The main thread runs `pump` (a MessagePumpEpoll makes pipes bound here read on this thread).
  explicit IpcTest(std::unique_ptr<base::MessagePump> pump) : executor_(std::move(pump)) {}

  // Runs the main thread's tasks until `done` holds; gives up (false) after a bound on task
  // batches, so that a fault fails the test instead of hanging it.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); ++i) {
      base::RunLoop run_loop;
      main_task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(), base::Milliseconds(1));
      run_loop.Run();
    }
    return done();
  }
  void RunUntilIdle() { base::RunLoop().RunUntilIdle(); }
  // Lets the I/O thread and this thread's tasks run for a few turns, for checks that something
  // does not happen.
  void RunBriefly() {
    for (int i = 0; i < 20; ++i) {
      base::RunLoop run_loop;
      main_task_runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(), base::Milliseconds(1));
      run_loop.Run();
    }
  }

  const std::shared_ptr<base::SingleThreadTaskRunner>& main_task_runner() {
    return executor_.task_runner();
  }

 private:
  ScopedIpcSupport ipc_support_;
  base::SingleThreadTaskExecutor executor_;
};

}  // namespace ipc::test

#endif  // ENGINE_IPC_TESTING_IPC_TEST_BASE_H_
