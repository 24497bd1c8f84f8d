/*
 * Checks when and in what order a PendingTaskQueue releases its tasks, with made-up times in place
 * of a clock. A table of cases drives one parameterized test: it posts tasks that append their id
 * to a vector, drains the queue at a fixed moment and compares the ids. A separate test covers the
 * next due time and taking the whole content at once.
 */
#include "engine/base/pending_task_queue.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace base::internal {
namespace {

// Times are milliseconds after an arbitrary origin, so that the order is checked without waiting.
TimeTicks At(int64_t ms) {
  // The origin lies 1000 seconds past the default TimeTicks(), so At(0) differs from a
  // default-constructed value.
  return TimeTicks() + Seconds(1000) + Milliseconds(ms);
}

struct Post {
  int id;
  int64_t posted_at_ms;
  int64_t delay_ms;
};

struct OrderCase {
  const char* name;
  std::vector<Post> posts;
  int64_t run_at_ms;
  std::vector<int> expected;
};

class PendingTaskQueueOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(PendingTaskQueueOrderTest, RunsReadyTasksInOrder) {
  const OrderCase& order_case = GetParam();
  PendingTaskQueue queue;
  std::vector<int> ran;
  for (const Post& post : order_case.posts) {
    queue.Push(FROM_HERE,
               BindOnce([](std::vector<int>* ran, int id) { ran->push_back(id); }, &ran, post.id),
               Milliseconds(post.delay_ms), At(post.posted_at_ms));
  }
  // The moment stays the same for the whole loop, which ends once nothing is due at it; later
  // tasks stay queued and their ids are missing from `ran`.
  while (std::optional<PendingTask> pending = queue.TakeNextReady(At(order_case.run_at_ms)))
    std::move(pending->task).Run();
  EXPECT_EQ(ran, order_case.expected);
  EXPECT_FALSE(queue.HasReadyTask(At(order_case.run_at_ms)));
}

// A post reads {id, posted_at_ms, delay_ms}. In DelayCountsFromPosting, task 2 is due at 4 + 5 = 9
// and runs at 9, while task 1, due at 10, stays behind.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    PendingTaskQueueOrderTest,
    testing::Values(
        OrderCase{"ImmediateInPostingOrder", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, {1, 2, 3}},
        OrderCase{"DelayedByDueTimeThenPostingOrder",
                  {{1, 0, 30}, {2, 0, 10}, {3, 0, 10}, {4, 0, 20}},
                  30,
                  {2, 3, 4, 1}},
        OrderCase{"ImmediateBeforeDelayedPostedEarlier",
                  {{1, 0, 10}, {2, 0, 0}, {3, 0, 5}, {4, 0, 0}},
                  10,
                  {2, 4, 3, 1}},
        OrderCase{"NotBeforeDue", {{1, 0, 10}, {2, 0, 0}, {3, 5, 5}}, 9, {2}},
        OrderCase{"DueAtExactlyItsTime", {{1, 0, 10}}, 10, {1}},
        OrderCase{"DelayCountsFromPosting", {{1, 0, 10}, {2, 4, 5}}, 9, {2}},
        // The queue was not looked at until 15: the task due at 10 still goes first.
        OrderCase{"DueDelayedBeforeLaterImmediate", {{1, 0, 10}, {2, 15, 0}}, 15, {1, 2}},
        OrderCase{"NegativeDelayIsImmediate", {{1, 0, -5}, {2, 0, 0}}, 0, {1, 2}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(PendingTaskQueueTest, ReportsNextDueTimeAndHandsEverythingOver) {
  PendingTaskQueue queue;
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(queue.NextDelayedRunTime().is_max());

  queue.Push(FROM_HERE, BindOnce([] {}), Milliseconds(20), At(0));
  queue.Push(FROM_HERE, BindOnce([] {}), Milliseconds(5), At(0));
  queue.Push(FROM_HERE, BindOnce([] {}), TimeDelta(), At(0));
  // The delayed tasks are due at 20 and 5; the immediate one does not count here.
  EXPECT_EQ(queue.NextDelayedRunTime(), At(5));
  EXPECT_TRUE(queue.HasReadyTask(At(0)));

  std::vector<PendingTask> all = queue.TakeAll();
  EXPECT_EQ(all.size(), 3u);
  EXPECT_TRUE(queue.empty());
  // By 100 both delayed tasks would be due, so this shows that TakeAll removed them too.
  EXPECT_FALSE(queue.HasReadyTask(At(100)));
}

}  // namespace
}  // namespace base::internal
