// ServiceThread: a thread with a task loop for the far end of interface tests, so that the test's
// main thread can block in synchronous calls while the far end answers.
//
//   ServiceThread service;
//   service.RunAndWait([&] { receiver = std::make_unique<...>(...); });
//
// Threading: RunAndWait from any other thread; everything made on the service thread must be
// destroyed there (RunAndWait again) before the ServiceThread goes.
#ifndef SRC_IPC_TESTING_SERVICE_THREAD_H_
#define SRC_IPC_TESTING_SERVICE_THREAD_H_

#include <functional>
#include <memory>

#include "engine/base/callback.h"
#include "engine/base/task_runner.h"
#include "engine/base/testing/run_and_wait.h"
#include "engine/base/thread.h"

namespace brindlex::test {

class ServiceThread {
 public:
  ServiceThread() { thread_.StartAndWaitForTesting(); }
  ~ServiceThread() { thread_.Stop(); }

  // Runs `task` on the service thread and waits until it has run.
  void RunAndWait(std::function<void()> task) {
    base::test::RunAndWait(*thread_.task_runner(), std::move(task));
  }

  const std::shared_ptr<base::SingleThreadTaskRunner>& task_runner() const {
    return thread_.task_runner();
  }

 private:
  base::Thread thread_{"InterfaceService"};
};

}  // namespace brindlex::test

#endif  // SRC_IPC_TESTING_SERVICE_THREAD_H_
