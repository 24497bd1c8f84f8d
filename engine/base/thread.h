// Thread: a named thread that runs its own task loop.
//
//   base::Thread io_thread("BrindlexIO");
//   io_thread.Start();
//   io_thread.task_runner()->PostTask(FROM_HERE, ...);
//   io_thread.Stop();  // runs what was posted, then joins
//
// Stop() quits the thread's loop once it is idle: every non-delayed task posted before Stop(),
// and whatever those post in turn, runs first; delayed tasks that are not due yet are destroyed
// without running. Then the thread ends and Stop() joins it. After that the runner refuses tasks
// (Post*() answers false and the task is destroyed on the posting thread). A stopped Thread may be
// started again; it then has a new runner.
//
// Threading: Start*(), Stop(), IsRunning() and the destructor are called on the thread that owns
// the object (never on the thread it runs). task_runner() may be called on the owning thread, and
// the runner it returns may be used from any thread.
#ifndef ENGINE_BASE_THREAD_H_
#define ENGINE_BASE_THREAD_H_

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/message_pump.h"
#include "engine/base/task_runner.h"
#include "engine/base/waitable_event.h"

namespace base {

class RunLoop;
class SingleThreadTaskExecutor;

class Thread {
 public:
  struct Options {
    // Makes the thread's pump, on the new thread; null for MessagePumpDefault.
    MessagePumpFactory message_pump_factory;
  };

  explicit Thread(std::string name);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  // Stops the thread when it runs.
  ~Thread();

  // False when the system cannot make another thread (logged). Must not be running.
  bool Start();
  bool StartWithOptions(Options options);
  // Start(), then WaitUntilThreadStarted().
  bool StartAndWaitForTesting();
  // Blocks until the thread runs its loop. Tasks can be posted before that; there is no need to
  // wait except to know that the thread exists.
  void WaitUntilThreadStarted();

  // Does nothing when not running.
  void Stop();

  // True from Start() until Stop(), or until the thread's loop ended on its own.
  bool IsRunning() const;

  // Null before the first Start(); after Stop() the old runner, which refuses tasks.
  const std::shared_ptr<SingleThreadTaskRunner>& task_runner() const { return task_runner_; }
  const std::string& thread_name() const { return name_; }

 private:
  void ThreadMain(MessagePumpFactory message_pump_factory);
  // On the thread: lets the top-level loop end once idle.
  void QuitWhenIdle();

  const std::string name_;
  std::thread thread_;
  std::shared_ptr<SingleThreadTaskRunner> task_runner_;
  // Made by Start(), bound and destroyed on the thread.
  std::unique_ptr<SingleThreadTaskExecutor> executor_;
  // The thread's top-level loop; used only on the thread.
  RunLoop* run_loop_ = nullptr;
  std::atomic<bool> running_{false};
  WaitableEvent started_;
};

}  // namespace base

#endif  // ENGINE_BASE_THREAD_H_
