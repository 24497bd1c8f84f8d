/*
 * Checks the thread registry from both sides: the test's own thread, which plays the UI thread
 * through the fixture's executor, and a real second thread that plays the IO thread. The tests
 * cover the state before registration, during it and after it ends, and the fatal check on a
 * double registration. AskOn() carries a query to the other thread and brings the answer back.
 */
#include "engine/content/browser_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/base/callback.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread.h"
#include "engine/base/waitable_event.h"

namespace content {
namespace {

// Runs `query` on `thread` and waits for its answer.
bool AskOn(base::Thread& thread, bool (*query)()) {
  // The task captures these locals by reference, which works because Wait() keeps this frame alive
  // until the task has signalled.
  std::atomic<bool> answer{false};
  base::WaitableEvent done;
  thread.task_runner()->PostTask(FROM_HERE, base::BindOnce([&] {
                                   // The answer is stored before the signal, since the waiting
                                   // thread reads it as soon as it wakes.
                                   answer = query();
                                   done.Signal();
                                 }));
  done.Wait();
  return answer;
}

class BrowserThreadTest : public ::testing::Test {
 protected:
  // Gives the test's thread a task runner, which a UI registration needs.
  base::SingleThreadTaskExecutor executor_;
};

TEST_F(BrowserThreadTest, NothingIsRegisteredBeforeRegistration) {
  for (BrowserThread::ID id : {BrowserThread::UI, BrowserThread::IO}) {
    EXPECT_FALSE(BrowserThread::CurrentlyOn(id));
    EXPECT_EQ(BrowserThread::GetTaskRunnerForThread(id), nullptr);
    EXPECT_FALSE(BrowserThread::IsThreadInitialized(id));
  }
}

TEST_F(BrowserThreadTest, RegisteredThreadsAreKnownFromEveryThread) {
  base::Thread io_thread("io");
  ASSERT_TRUE(io_thread.StartAndWaitForTesting());
  {
    BrowserThread::ScopedRegistration ui(BrowserThread::UI, executor_.task_runner());
    BrowserThread::ScopedRegistration io(BrowserThread::IO, io_thread.task_runner());

    EXPECT_TRUE(BrowserThread::CurrentlyOn(BrowserThread::UI));
    EXPECT_FALSE(BrowserThread::CurrentlyOn(BrowserThread::IO));
    EXPECT_EQ(BrowserThread::GetTaskRunnerForThread(BrowserThread::UI), executor_.task_runner());
    EXPECT_EQ(BrowserThread::GetTaskRunnerForThread(BrowserThread::IO), io_thread.task_runner());

    EXPECT_TRUE(AskOn(io_thread, [] { return BrowserThread::CurrentlyOn(BrowserThread::IO); }));
    EXPECT_FALSE(AskOn(io_thread, [] { return BrowserThread::CurrentlyOn(BrowserThread::UI); }));

    // Work posted from the IO thread to the UI runner runs on the UI thread.
    base::RunLoop run_loop;
    // Needs no atomic: it is written by the task on the UI runner and read on that same thread
    // after Run() returns.
    bool ran_on_ui = false;
    io_thread.task_runner()->PostTask(
        FROM_HERE, base::BindOnce([&] {
          BrowserThread::GetTaskRunnerForThread(BrowserThread::UI)
              ->PostTask(FROM_HERE, base::BindOnce([&] {
                           ran_on_ui = BrowserThread::CurrentlyOn(BrowserThread::UI);
                           run_loop.Quit();
                         }));
        }));
    run_loop.Run();
    EXPECT_TRUE(ran_on_ui);
  }
  // Both registrations ended with the scope above while the IO thread still runs, so the null
  // answers come from the registry and not from a stopped thread.
  EXPECT_FALSE(BrowserThread::CurrentlyOn(BrowserThread::UI));
  EXPECT_EQ(BrowserThread::GetTaskRunnerForThread(BrowserThread::IO), nullptr);
  io_thread.Stop();
}

TEST_F(BrowserThreadTest, RegisteringAThreadTwiceIsFatal) {
  // In this style the death test's child process runs the test binary anew instead of continuing
  // from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BrowserThread::ScopedRegistration ui(BrowserThread::UI, executor_.task_runner());
  // The statement dies in a child process, so the registration held here is untouched; the pattern
  // matches part of the check's message.
  EXPECT_DEATH(BrowserThread::ScopedRegistration(BrowserThread::UI, executor_.task_runner()),
               "already registered");
}

}  // namespace
}  // namespace content
