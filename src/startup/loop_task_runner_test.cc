/*
 * Exercises the runner on a private libuv loop that each test drives by hand with uv_run(). Tasks
 * write into a journal, so the tests can compare which ones ran and in what order, while the use
 * count of a shared pointer shows when a task was destroyed. TearDown() drops the runner, lets the
 * loop finish the closing handles and then closes the loop.
 */
#include "src/startup/loop_task_runner.h"

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace brindlex {
namespace {

// A loop of the test's own, closed after each test (which also proves that the runner left no
// handle behind).
class LoopTaskRunnerTest : public testing::Test {
 public:
  // Public: the tasks below reach the fixture through a pointer.
  base::OnceClosure Record(std::string what) {
    // The task holds a plain pointer to the journal, which works because TearDown() destroys the
    // runner and its tasks while the fixture still exists.
    return base::BindOnce([](std::vector<std::string>* journal,
                             const std::string& what) { journal->push_back(what); },
                          &journal_, std::move(what));
  }
  std::vector<std::string> journal_;

 protected:
  void SetUp() override { ASSERT_EQ(uv_loop_init(&loop_), 0); }
  void TearDown() override {
    // The tests' own references end with their bodies, so this drops the last one and the
    // destructor shuts the runner down if the test did not. uv_loop_close() fails with a busy
    // error while a handle is still open.
    runner_.reset();
    // Let the closed handles' callbacks run.
    uv_run(&loop_, UV_RUN_DEFAULT);
    EXPECT_EQ(uv_loop_close(&loop_), 0);
  }

  std::shared_ptr<LoopTaskRunner> MakeRunner() {
    runner_ = std::make_shared<LoopTaskRunner>(&loop_);
    return runner_;
  }

  uv_loop_t loop_;
  std::shared_ptr<LoopTaskRunner> runner_;
};

// Posted in the order 20, 0 and 5 ms but expected as 0, 5, 20, so the due time decides and not the
// order of posting.
TEST_F(LoopTaskRunnerTest, TasksRunByDueTimeAndKeepTheLoopAlive) {
  auto runner = MakeRunner();
  EXPECT_TRUE(
      runner->PostDelayedTask(FROM_HERE, Record("late"), base::TimeDelta::FromMilliseconds(20)));
  EXPECT_TRUE(runner->PostTask(FROM_HERE, Record("now")));
  EXPECT_TRUE(runner->PostNonNestableDelayedTask(FROM_HERE, Record("soon"),
                                                 base::TimeDelta::FromMilliseconds(5)));
  // The loop runs until the last task has run, and no longer.
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(journal_, (std::vector<std::string>{"now", "soon", "late"}));
  runner->Shutdown();
}

TEST_F(LoopTaskRunnerTest, AZeroDelayTaskRunsAfterTheCallbackThatPostedIt) {
  auto runner = MakeRunner();
  runner->PostTask(FROM_HERE, base::BindOnce(
                                  [](LoopTaskRunnerTest* test, LoopTaskRunner* runner) {
                                    runner->PostTask(FROM_HERE, test->Record("posted"));
                                    test->journal_.push_back("poster returns");
                                  },
                                  this, runner.get()));
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(journal_, (std::vector<std::string>{"poster returns", "posted"}));
  runner->Shutdown();
}

TEST_F(LoopTaskRunnerTest, TasksPendingAtShutdownNeverRunAndAreDestroyed) {
  auto runner = MakeRunner();
  auto alive = std::make_shared<int>(0);
  runner->PostDelayedTask(
      FROM_HERE, base::BindOnce([](std::shared_ptr<int> alive) { ADD_FAILURE() << "ran"; }, alive),
      base::TimeDelta::FromSeconds(3600));
  // One reference is the test's own, the other is bound into the pending task.
  EXPECT_EQ(alive.use_count(), 2);
  runner->Shutdown();
  EXPECT_EQ(alive.use_count(), 1) << "the task is destroyed by the shutdown";
  EXPECT_FALSE(runner->PostTask(FROM_HERE, Record("after shutdown")));
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_TRUE(journal_.empty());
}

TEST_F(LoopTaskRunnerTest, DestroyingTheRunnerOnItsThreadShutsItDown) {
  auto alive = std::make_shared<int>(0);
  MakeRunner()->PostDelayedTask(
      FROM_HERE, base::BindOnce([](std::shared_ptr<int> alive) { ADD_FAILURE() << "ran"; }, alive),
      base::TimeDelta::FromSeconds(3600));
  // The reference returned by MakeRunner() ended with the statement above, so this releases the
  // only one left and runs the destructor.
  runner_.reset();
  EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(LoopTaskRunnerTest, TasksFromAnotherThreadRunOnTheLoopsThread) {
  auto runner = MakeRunner();
  // Something of the loop's own keeps it running until the handed-over task has run.
  uv_timer_t keep_alive;
  // The runner's async handle does not keep the loop alive, so without this timer uv_run() could
  // return before the hand-over is processed. Its hour is never waited out: the task closes it,
  // which leaves the loop without work and ends uv_run().
  ASSERT_EQ(uv_timer_init(&loop_, &keep_alive), 0);
  ASSERT_EQ(uv_timer_start(
                &keep_alive, [](uv_timer_t*) {}, 3600 * 1000, 0),
            0);
  keep_alive.data = this;

  const std::thread::id loop_thread = std::this_thread::get_id();
  bool other_thread_is_not_the_sequence = true;
  std::thread poster([&] {
    other_thread_is_not_the_sequence = !runner->RunsTasksInCurrentSequence();
    runner->PostTask(FROM_HERE, base::BindOnce(
                                    [](uv_timer_t* keep_alive, std::thread::id loop_thread,
                                       std::vector<std::string>* journal) {
                                      EXPECT_EQ(std::this_thread::get_id(), loop_thread);
                                      journal->push_back("handed over");
                                      uv_close(reinterpret_cast<uv_handle_t*>(keep_alive), nullptr);
                                    },
                                    &keep_alive, loop_thread, &journal_));
  });
  // Joining before the loop runs means that the task is already queued, and that the flag written
  // by the other thread can be read here without a race.
  poster.join();
  EXPECT_TRUE(other_thread_is_not_the_sequence);
  EXPECT_TRUE(runner->RunsTasksInCurrentSequence());
  uv_run(&loop_, UV_RUN_DEFAULT);
  EXPECT_EQ(journal_, (std::vector<std::string>{"handed over"}));
  runner->Shutdown();
}

TEST_F(LoopTaskRunnerTest, TasksHandedOverAfterShutdownAreRefused) {
  auto runner = MakeRunner();
  runner->Shutdown();
  // Starts as true, so only the refused post can make it false. The post comes from another thread
  // and so takes the locked path, not the `shut_down_` check.
  bool posted = true;
  std::thread poster([&] { posted = runner->PostTask(FROM_HERE, base::BindOnce([] {})); });
  poster.join();
  EXPECT_FALSE(posted);
}

// The conversion is static and needs no loop, hence no fixture. 1999 microseconds give 1 and not
// 2, which tells truncation from rounding to nearest.
TEST(LoopTaskRunnerTimeoutTest, DelaysBecomeWholeMilliseconds) {
  struct Case {
    base::TimeDelta delay;
    uint64_t timeout;
  } cases[] = {
      {base::TimeDelta(), 0},
      {base::TimeDelta::FromMicroseconds(1999), 1},
      {base::TimeDelta::FromMilliseconds(250), 250},
      {base::TimeDelta::FromMicroseconds(-1), 0},
      {base::TimeDelta::Max(), std::numeric_limits<uint64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay.InMicroseconds());
    EXPECT_EQ(LoopTaskRunner::TimerTimeoutFor(c.delay), c.timeout);
  }
}

}  // namespace
}  // namespace brindlex
