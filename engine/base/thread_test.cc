/*
 * Checks the thread wrapper from the outside: start it, post tasks through its runner, stop it,
 * then look at what the tasks left in the test's locals. Tasks get raw pointers to those locals,
 * so a test waits for an event or for the thread to stop before it reads them. The cases cover
 * thread identity, draining on stop, refused posts, restart, destruction and a pump supplied
 * through the options.
 */
#include "engine/base/thread.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/message_pump_default.h"
#include "engine/base/platform_thread.h"
#include "engine/base/testing/task_destruction_recorder.h"
#include "engine/base/waitable_event.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Takes no lock: the tests run it on the thread under test and read the vector only after that
// thread has stopped.
void Append(std::vector<int>* ran, int id) {
  ran->push_back(id);
}

using test::TaskOwning;

TEST(ThreadTest, RunsTasksOnItsOwnNamedThreadWithItsRunnerAsDefault) {
  Thread thread("BrindlexTestThread");
  EXPECT_FALSE(thread.IsRunning());
  ASSERT_TRUE(thread.StartAndWaitForTesting());
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.task_runner()->RunsTasksInCurrentSequence());

  std::thread::id ran_on;
  std::string name;
  bool runner_is_default = false;
  WaitableEvent done;
  thread.task_runner()->PostTask(
      FROM_HERE, BindOnce(
                     [](SingleThreadTaskRunner* runner, std::thread::id* ran_on, std::string* name,
                        bool* runner_is_default, WaitableEvent* done) {
                       *ran_on = std::this_thread::get_id();
                       *name = PlatformThread::GetName();
                       *runner_is_default =
                           SingleThreadTaskRunner::GetCurrentDefault().get() == runner &&
                           runner->BelongsToCurrentThread();
                       // Signalled last, so that the three results are written before the waiting
                       // test reads them.
                       done->Signal();
                     },
                     thread.task_runner().get(), &ran_on, &name, &runner_is_default, &done));
  done.Wait();
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_EQ(name, "BrindlexTestThread");
  EXPECT_TRUE(runner_is_default);
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, StopRunsEveryPostedImmediateTaskAndDropsDelayedOnes) {
  Thread thread("StopDrains");
  ASSERT_TRUE(thread.Start());
  // Hold the thread so that everything below is queued when Stop() is called.
  WaitableEvent release;
  thread.task_runner()->PostTask(FROM_HERE, BindOnce(&WaitableEvent::Wait, &release));
  std::vector<int> ran;
  for (int id = 1; id <= 20; ++id)
    thread.task_runner()->PostTask(FROM_HERE, BindOnce(&Append, &ran, id));
  std::thread::id delayed_destroyed_on;
  bool delayed_ran = false;
  // An hour's delay cannot run out during the test, so this task can only be dropped.
  thread.task_runner()->PostDelayedTask(FROM_HERE, TaskOwning(&delayed_destroyed_on, &delayed_ran),
                                        Seconds(3600));
  // Stop() waits for the held task, so this thread could not signal after calling it; a second
  // thread does.
  std::thread releaser([&] { release.Signal(); });
  thread.Stop();
  releaser.join();

  std::vector<int> expected;
  for (int id = 1; id <= 20; ++id)
    expected.push_back(id);
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(delayed_ran);
  // A default id would mean that the task was never destroyed, and this thread's id that it was
  // destroyed here.
  EXPECT_NE(delayed_destroyed_on, std::thread::id());
  EXPECT_NE(delayed_destroyed_on, std::this_thread::get_id());
}

TEST(ThreadTest, PostAfterStopIsRefusedAndTheTaskDestroyedOnThePostingThread) {
  Thread thread("StoppedThread");
  ASSERT_TRUE(thread.Start());
  // Kept to show that stopping leaves the same runner in place, now closed to new tasks.
  std::shared_ptr<SingleThreadTaskRunner> runner = thread.task_runner();
  thread.Stop();
  ASSERT_EQ(thread.task_runner(), runner);

  std::thread::id destroyed_on;
  bool ran = false;
  EXPECT_FALSE(runner->PostTask(FROM_HERE, TaskOwning(&destroyed_on, &ran)));
  // The refused task is already gone when PostTask() returns, destroyed within the call.
  EXPECT_EQ(destroyed_on, std::this_thread::get_id());
  EXPECT_FALSE(runner->PostDelayedTask(FROM_HERE, BindOnce([] {}), Milliseconds(1)));
  EXPECT_FALSE(ran);
}

TEST(ThreadTest, TasksPostedBeforeTheThreadRunsAreKept) {
  Thread thread("EarlyPosts");
  // Start() is not followed by a wait, so the posts may come before the thread's loop is running.
  ASSERT_TRUE(thread.Start());
  std::vector<int> ran;
  thread.task_runner()->PostTask(FROM_HERE, BindOnce(&Append, &ran, 1));
  thread.task_runner()->PostTask(FROM_HERE, BindOnce(&Append, &ran, 2));
  thread.Stop();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(ThreadTest, RestartsWithANewRunner) {
  Thread thread("Restarted");
  ASSERT_TRUE(thread.Start());
  // Holding the first runner keeps its address from being reused, so the comparison below cannot
  // find the two equal by chance.
  std::shared_ptr<SingleThreadTaskRunner> first = thread.task_runner();
  thread.Stop();
  ASSERT_TRUE(thread.Start());
  EXPECT_NE(thread.task_runner(), first);
  WaitableEvent done;
  EXPECT_TRUE(thread.task_runner()->PostTask(FROM_HERE, BindOnce(&WaitableEvent::Signal, &done)));
  done.Wait();
  EXPECT_FALSE(first->PostTask(FROM_HERE, BindOnce([] {})));
}

TEST(ThreadTest, DestructorStopsAndStopTwiceIsHarmless) {
  std::vector<int> ran;
  {
    // The task may still be queued when this block ends, so the destructor has to run it. The
    // vector is declared outside because it must outlive the thread.
    Thread thread("Destroyed");
    ASSERT_TRUE(thread.Start());
    thread.task_runner()->PostTask(FROM_HERE, BindOnce(&Append, &ran, 1));
  }
  EXPECT_EQ(ran, (std::vector<int>{1}));
  Thread never_started("NeverStarted");
  never_started.Stop();
  EXPECT_EQ(never_started.task_runner(), nullptr);
}

// A default pump that counts its wake-ups, to show that the factory's pump is the one used.
class CountingPump : public MessagePumpDefault {
 public:
  // The counter is borrowed and must outlive the pump.
  explicit CountingPump(int* wake_ups) : wake_ups_(wake_ups) {}
  void ScheduleWork() override {
    ++*wake_ups_;
    MessagePumpDefault::ScheduleWork();
  }

 private:
  int* wake_ups_;
};

TEST(ThreadTest, UsesThePumpFromItsOptions) {
  int wake_ups = 0;
  Thread thread("CustomPump");
  Thread::Options options;
  options.message_pump_factory = BindOnce(
      [](int* wake_ups) -> std::unique_ptr<MessagePump> {
        return std::make_unique<CountingPump>(wake_ups);
      },
      &wake_ups);
  ASSERT_TRUE(thread.StartWithOptions(std::move(options)));
  thread.WaitUntilThreadStarted();
  WaitableEvent done;
  thread.task_runner()->PostTask(FROM_HERE, BindOnce(&WaitableEvent::Signal, &done));
  done.Wait();
  thread.Stop();
  // Only a lower bound: what matters is that the counting pump was used, not how often it was
  // woken.
  EXPECT_GE(wake_ups, 1);
}

}  // namespace
}  // namespace base
