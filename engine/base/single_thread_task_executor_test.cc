#include "engine/base/single_thread_task_executor.h"

#include <memory>
#include <thread>
#include <vector>

#include "engine/base/run_loop.h"
#include "engine/base/testing/task_destruction_recorder.h"
#include "gtest/gtest.h"

namespace base {
namespace {

using test::TaskOwning;

// Dropping destroys what has not run, delayed tasks and what their destructors post included,
// right away and on this thread; the runner keeps its place as the thread's default and runs
// what is posted afterwards.
TEST(SingleThreadTaskExecutorTest, DroppedPendingTasksGoAtOnceAndTheRunnerGoesOn) {
  SingleThreadTaskExecutor executor;
  const std::shared_ptr<SingleThreadTaskRunner>& runner = executor.task_runner();
  std::thread::id immediate_destroyed_on;
  std::thread::id delayed_destroyed_on;
  bool immediate_ran = false;
  bool delayed_ran = false;
  ASSERT_TRUE(runner->PostTask(FROM_HERE, TaskOwning(&immediate_destroyed_on, &immediate_ran)));
  ASSERT_TRUE(runner->PostDelayedTask(FROM_HERE, TaskOwning(&delayed_destroyed_on, &delayed_ran),
                                      Milliseconds(1)));
  // A task whose bound state posts another when it is destroyed.
  struct PostsWhenDestroyed {
    std::shared_ptr<SingleThreadTaskRunner> runner;
    bool* reposted_ran;
    ~PostsWhenDestroyed() {
      runner->PostTask(FROM_HERE, BindOnce([](bool* ran) { *ran = true; }, reposted_ran));
    }
  };
  bool reposted_ran = false;
  ASSERT_TRUE(runner->PostTask(
      FROM_HERE,
      BindOnce([](std::unique_ptr<PostsWhenDestroyed>) {},
               std::make_unique<PostsWhenDestroyed>(PostsWhenDestroyed{runner, &reposted_ran}))));

  SingleThreadTaskExecutor::DropPendingTasksOfCurrentThread();
  EXPECT_EQ(immediate_destroyed_on, std::this_thread::get_id());
  EXPECT_EQ(delayed_destroyed_on, std::this_thread::get_id());

  std::vector<int> ran;
  ASSERT_TRUE(runner->PostTask(FROM_HERE,
                               BindOnce([](std::vector<int>* ran) { ran->push_back(1); }, &ran)));
  RunLoop().RunUntilIdle();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_FALSE(immediate_ran);
  EXPECT_FALSE(delayed_ran);
  EXPECT_FALSE(reposted_ran);
  EXPECT_TRUE(SingleThreadTaskRunner::HasCurrentDefault());
}

}  // namespace
}  // namespace base
