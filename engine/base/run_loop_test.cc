/*
 * Exercises RunLoop together with the executor that feeds it, on real threads and the real clock.
 * Most cases share a fixture whose executor binds to the test thread; recording tasks append a
 * number to ran_ when they run, so after a loop returns, ran_ shows which tasks ran and in what
 * order. Tasks wait in the executor's queue, not in a RunLoop, so what one loop leaves behind a
 * later loop can run. The last case builds its own executor to see what becomes of tasks and the
 * runner once it is destroyed.
 */
#include "engine/base/run_loop.h"

#include <memory>
#include <thread>
#include <vector>

#include "engine/base/single_thread_task_executor.h"
#include "engine/base/testing/task_destruction_recorder.h"
#include "engine/base/waitable_event.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// The test thread, given a task loop as main() would have.
class RunLoopTest : public testing::Test {
 public:
  // Public: the tasks below reach the fixture through a pointer.
  void PostRecording(int id, TimeDelta delay = TimeDelta()) {
    // A failed ASSERT here returns from this helper only; the calling test is marked failed but
    // carries on.
    ASSERT_TRUE(runner()->PostDelayedTask(
        FROM_HERE, BindOnce([](std::vector<int>* ran, int id) { ran->push_back(id); }, &ran_, id),
        delay));
  }
  const std::shared_ptr<SingleThreadTaskRunner>& runner() { return executor_.task_runner(); }

  // Destroyed after ran_, since members go in reverse order. Tasks still queued then hold a
  // dangling pointer to ran_, which does no harm because the executor destroys them without
  // running them.
  SingleThreadTaskExecutor executor_;
  std::vector<int> ran_;
};

TEST_F(RunLoopTest, RunsImmediateTasksInPostingOrder) {
  for (int id = 1; id <= 5; ++id)
    PostRecording(id);
  RunLoop().RunUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(RunLoopTest, RunsDelayedTasksByDueTimeAfterImmediateOnes) {
  // The delays are far apart so that the time spent posting cannot reorder their due times; the
  // exact rule, ties included, is checked with a fake clock in PendingTaskQueue's tests.
  RunLoop run_loop;
  PostRecording(1);
  PostRecording(2);
  PostRecording(3, Milliseconds(60));
  // Posted after task 3 but due about 30 ms sooner, so 4 comes before 3 in the result.
  PostRecording(4, Milliseconds(30));
  PostRecording(5);
  // Due after the 60 ms task, so both delayed tasks have run when the loop ends.
  runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(), Milliseconds(70));
  run_loop.Run();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2, 5, 4, 3}));
}

TEST_F(RunLoopTest, DelayedTaskDoesNotRunBeforeItsDelay) {
  constexpr TimeDelta kDelay = Milliseconds(20);
  RunLoop run_loop;
  // Read before posting, so the measured span cannot be shorter than the delay the runner counts
  // from its own, later reading of the clock.
  TimeTicks posted_at = TimeTicks::Now();
  TimeTicks ran_at;
  runner()->PostDelayedTask(
      FROM_HERE, BindOnce([](TimeTicks* ran_at) { *ran_at = TimeTicks::Now(); }, &ran_at), kDelay);
  // Same delay but posted second, so it falls due no earlier than the task above and runs after
  // it.
  runner()->PostDelayedTask(FROM_HERE, run_loop.QuitClosure(), kDelay);
  run_loop.Run();
  // Stays null if the task never ran; stopping here keeps the subtraction below from using a
  // meaningless time.
  ASSERT_FALSE(ran_at.is_null());
  EXPECT_GE(ran_at - posted_at, kDelay);
}

TEST_F(RunLoopTest, TasksSeeTheirRunnerAsTheCurrentDefault) {
  // Holds before any loop runs, because the executor sets the default when it binds to the thread.
  ASSERT_TRUE(SingleThreadTaskRunner::HasCurrentDefault());
  bool saw_own_runner = false;
  runner()->PostTask(FROM_HERE,
                     BindOnce(
                         [](SingleThreadTaskRunner* expected, bool* saw) {
                           *saw = SingleThreadTaskRunner::GetCurrentDefault().get() == expected &&
                                  SequencedTaskRunner::GetCurrentDefault().get() == expected &&
                                  expected->RunsTasksInCurrentSequence();
                         },
                         runner().get(), &saw_own_runner));
  RunLoop().RunUntilIdle();
  EXPECT_TRUE(saw_own_runner);
}

TEST_F(RunLoopTest, QuitWhenIdleIgnoresDelayedTasksThatAreNotDue) {
  PostRecording(1);
  // An hour away: if idleness waited for delayed tasks, this test would hang rather than fail.
  PostRecording(2, Seconds(3600));
  PostRecording(3);
  RunLoop run_loop;
  // Asked for before Run(), the request is kept until the loop first finds nothing ready, so 1 and
  // 3 still run.
  run_loop.QuitWhenIdle();
  run_loop.Run();
  EXPECT_EQ(ran_, (std::vector<int>{1, 3}));
}

TEST_F(RunLoopTest, QuitWhenIdleWithNothingPendingReturnsAtOnce) {
  RunLoop run_loop;
  runner()->PostTask(FROM_HERE, run_loop.QuitWhenIdleClosure());
  run_loop.Run();
  EXPECT_FALSE(run_loop.running());
}

TEST_F(RunLoopTest, QuitWhenIdleRunsWhatTasksPostInTurn) {
  runner()->PostTask(FROM_HERE, BindOnce(
                                    [](RunLoopTest* test) {
                                      // Posted before 1 is recorded: a runner that ran tasks
                                      // inside the post would give 2, 1.
                                      test->PostRecording(2);
                                      test->ran_.push_back(1);
                                    },
                                    this));
  RunLoop().RunUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2}));
}

TEST_F(RunLoopTest, QuitBeforeRunMakesRunReturnAtOnce) {
  PostRecording(1);
  RunLoop run_loop;
  // Run() then returns without taking even the task that is ready; task 1 is left in the queue.
  run_loop.Quit();
  run_loop.Run();
  EXPECT_TRUE(ran_.empty());
}

TEST_F(RunLoopTest, QuitEndsTheRunAfterTheRunningTask) {
  RunLoop run_loop;
  PostRecording(1);
  runner()->PostTask(FROM_HERE, run_loop.QuitClosure());
  PostRecording(2);
  run_loop.Run();
  EXPECT_EQ(ran_, (std::vector<int>{1}));
  // Task 2 was only left behind, not dropped, so a new loop on this thread picks it up.
  RunLoop().RunUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2}));
}

TEST_F(RunLoopTest, QuitClosureWorksFromAnotherThread) {
  RunLoop run_loop;
  WaitableEvent loop_running;
  // The signal comes from inside a task, which proves that Run() is under way before the other
  // thread quits it. Without it the quit could arrive first and test a different case.
  runner()->PostTask(FROM_HERE, BindOnce(&WaitableEvent::Signal, &loop_running));
  std::thread other([&] {
    loop_running.Wait();
    run_loop.QuitClosure().Run();
  });
  run_loop.Run();
  // The thread uses locals by reference, so it must end before they go out of scope.
  other.join();
  EXPECT_FALSE(run_loop.running());
}

TEST_F(RunLoopTest, PostingFromAnotherThreadWakesTheLoop) {
  RunLoop run_loop;
  RepeatingClosure quit = run_loop.QuitClosure();
  std::thread other([&] {
    // The other thread only posts; the append itself happens on the test thread, so ran_ needs no
    // lock.
    runner()->PostTask(FROM_HERE,
                       BindOnce([](std::vector<int>* ran) { ran->push_back(7); }, &ran_));
    // Posted from the same thread after the recording task, so 7 is in ran_ before the loop stops.
    runner()->PostTask(FROM_HERE, quit);
  });
  run_loop.Run();
  other.join();
  EXPECT_EQ(ran_, (std::vector<int>{7}));
}

TEST_F(RunLoopTest, QuitClosuresAreHarmlessAfterTheLoopIsGone) {
  RepeatingClosure quit;
  RepeatingClosure quit_when_idle;
  {
    RunLoop run_loop;
    quit = run_loop.QuitClosure();
    quit_when_idle = run_loop.QuitWhenIdleClosure();
  }
  quit.Run();
  quit_when_idle.Run();
  // Repeats both calls from a thread other than the one the loop belonged to.
  std::thread other([&] {
    quit.Run();
    quit_when_idle.Run();
  });
  other.join();
  // The posted quits find no loop; the next loop is not affected by them.
  PostRecording(1);
  RunLoop().RunUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{1}));
}

TEST_F(RunLoopTest, NestedLoopRunsTasksAndReturnsToItsTask) {
  RunLoop outer;
  runner()->PostTask(FROM_HERE, BindOnce(
                                    [](RunLoopTest* test) {
                                      EXPECT_FALSE(RunLoop::IsNestedOnCurrentThread());
                                      RunLoop nested;
                                      test->PostRecording(2);
                                      // When the nested loop starts, the queue holds task 4, the
                                      // outer quit-when-idle, task 2 and this quit, in that order.
                                      // It therefore runs 4 and 2 before returning, and only then
                                      // is 3 recorded.
                                      test->runner()->PostTask(FROM_HERE, nested.QuitClosure());
                                      test->ran_.push_back(1);
                                      // Constructing a second RunLoop does not count as nesting;
                                      // only running it does, as task 4 sees.
                                      EXPECT_FALSE(RunLoop::IsNestedOnCurrentThread());
                                      nested.Run();
                                      test->ran_.push_back(3);
                                    },
                                    this));
  runner()->PostTask(FROM_HERE, BindOnce(
                                    [](RunLoopTest* test) {
                                      EXPECT_TRUE(RunLoop::IsNestedOnCurrentThread());
                                      test->ran_.push_back(4);
                                    },
                                    this));
  // This closure runs inside the nested loop but addresses the outer one, so the nested loop goes
  // on to task 2.
  runner()->PostTask(FROM_HERE, outer.QuitWhenIdleClosure());
  outer.Run();
  // Task 4 was posted before the nested loop's quit, so the nested loop ran it.
  EXPECT_EQ(ran_, (std::vector<int>{1, 4, 2, 3}));
}

TEST_F(RunLoopTest, QuittingTheOuterLoopFromANestedOneEndsBothInTurn) {
  RunLoop outer;
  runner()->PostTask(FROM_HERE, BindOnce(
                                    [](RunLoopTest* test, RunLoop* outer) {
                                      RunLoop nested;
                                      test->runner()->PostTask(FROM_HERE, outer->QuitClosure());
                                      // Queued behind the outer quit and ahead of task 2. The
                                      // nested loop runs the outer quit, which does not stop it,
                                      // then ends here with task 2 still waiting.
                                      test->runner()->PostTask(FROM_HERE, nested.QuitClosure());
                                      test->PostRecording(2);
                                      nested.Run();
                                      test->ran_.push_back(1);
                                    },
                                    this, &outer));
  outer.Run();
  // The outer loop ended as soon as the nested one returned, before task 2.
  EXPECT_EQ(ran_, (std::vector<int>{1}));
  RunLoop().RunUntilIdle();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2}));
}

TEST_F(RunLoopTest, QuitCurrentWhenIdleReachesTheInnermostLoop) {
  RunLoop::QuitCurrentWhenIdle();  // No loop runs: nothing happens.
  EXPECT_FALSE(RunLoop::IsRunningOnCurrentThread());
  PostRecording(1);
  runner()->PostTask(FROM_HERE, BindOnce([] {
                       EXPECT_TRUE(RunLoop::IsRunningOnCurrentThread());
                       RunLoop::QuitCurrentWhenIdle();
                     }));
  // Behind the quitting task in the queue, yet it runs, since quitting when idle lets ready tasks
  // finish first.
  PostRecording(2);
  RunLoop().Run();
  EXPECT_EQ(ran_, (std::vector<int>{1, 2}));
}

using test::TaskOwning;

TEST(SingleThreadTaskExecutorTest, RefusesTasksOnceGoneAndDestroysThemOnThePostingThread) {
  std::shared_ptr<SingleThreadTaskRunner> runner;
  std::thread::id pending_destroyed_on;
  bool pending_ran = false;
  {
    SingleThreadTaskExecutor executor;
    // This shared reference keeps the runner alive after the executor, so that it can be asked to
    // take a task and refuse.
    runner = executor.task_runner();
    ASSERT_TRUE(runner->PostTask(FROM_HERE, TaskOwning(&pending_destroyed_on, &pending_ran)));
  }
  // The task that never ran went with the executor, on its thread.
  EXPECT_FALSE(pending_ran);
  EXPECT_EQ(pending_destroyed_on, std::this_thread::get_id());
  EXPECT_FALSE(SingleThreadTaskRunner::HasCurrentDefault());
  // The destroyed executor has unbound the runner, so not even the thread it served passes for its
  // sequence.
  EXPECT_FALSE(runner->RunsTasksInCurrentSequence());

  std::thread::id refused_destroyed_on;
  bool refused_ran = false;
  std::thread other([&] {
    EXPECT_FALSE(runner->PostTask(FROM_HERE, TaskOwning(&refused_destroyed_on, &refused_ran)));
    // The refused task is already destroyed when the post returns, so its destructor's thread can
    // be read here.
    EXPECT_EQ(refused_destroyed_on, std::this_thread::get_id());
  });
  other.join();
  EXPECT_FALSE(refused_ran);
}

}  // namespace
}  // namespace base
