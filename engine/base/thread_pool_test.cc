/*
 * Exercises the worker pool through its public interface: order within a sequence, parallel runs,
 * delays, flushing, worker start, shutdown and the process-wide pool. Tasks report through raw
 * pointers to locals of the test, so the test waits for an event, a flush or the shutdown before
 * it reads them. The test thread's waits on events are bounded by kLivenessTimeout, so a lost task
 * fails an expectation there instead of hanging the run. States without an event, such as the
 * start of shutdown or the number of threads, are polled.
 */
#include "engine/base/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/testing/task_destruction_recorder.h"
#include "engine/base/waitable_event.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Generous: only a broken pool waits this long.
constexpr TimeDelta kLivenessTimeout = Seconds(30);

// Counts how many tasks are inside it at once.
class ConcurrencyProbe {
 public:
  void Enter() {
    int inside = ++inside_;
    int most = most_inside_.load();
    // Raises the maximum without a lock. A failed exchange reloads `most`, so the loop ends when
    // this count is stored or another thread has stored one at least as high: with 2 inside and 1
    // stored, it writes 2 unless someone else got there first.
    while (inside > most && !most_inside_.compare_exchange_weak(most, inside)) {
    }
    // Give another worker every chance to enter too, were the sequence broken.
    std::this_thread::yield();
    --inside_;
  }
  int most_inside() const { return most_inside_; }

 private:
  std::atomic<int> inside_{0};
  std::atomic<int> most_inside_{0};
};

// Locals of a test body are destroyed before pool_, whose destructor still runs ready tasks. A
// test must therefore see its tasks finish before it returns, or leave only delayed ones that are
// not due, which shutdown drops.
class ThreadPoolTest : public testing::Test {
 protected:
  ThreadPoolTest() { pool_.Start({.max_num_workers = 4}); }

  ThreadPoolInstance pool_{"TestPool"};
};

TEST_F(ThreadPoolTest, SequencedTasksNeverOverlapAndRunInPostingOrder) {
  constexpr int kPosters = 4;
  constexpr int kTasksPerPoster = 200;
  std::shared_ptr<SequencedTaskRunner> runner = pool_.CreateSequencedTaskRunner();
  ConcurrencyProbe probe;
  // Written only inside the sequence's tasks; read after they all ran.
  std::vector<std::vector<int>> ran_per_poster(kPosters);
  std::atomic<int> remaining{kPosters * kTasksPerPoster};
  WaitableEvent all_ran;
  auto task = [](ConcurrencyProbe* probe, std::vector<int>* ran, int id,
                 std::atomic<int>* remaining, WaitableEvent* all_ran) {
    probe->Enter();
    // No lock guards the vector: it relies on the sequence running one task at a time.
    ran->push_back(id);
    // The counter starts at 4 * 200 = 800, so just the last task sees 0 and signals, after its own
    // push_back.
    if (--*remaining == 0)
      all_ran->Signal();
  };
  std::vector<std::thread> posters;
  for (int poster = 0; poster < kPosters; ++poster) {
    // `poster` is copied because the loop changes it while the thread runs; what is captured by
    // reference outlives the threads, which are joined below.
    posters.emplace_back([&, poster] {
      for (int id = 0; id < kTasksPerPoster; ++id) {
        EXPECT_TRUE(runner->PostTask(
            FROM_HERE, BindOnce(task, &probe, &ran_per_poster[poster], id, &remaining, &all_ran)));
      }
    });
  }
  for (std::thread& poster : posters)
    poster.join();
  ASSERT_TRUE(all_ran.TimedWait(kLivenessTimeout));
  EXPECT_EQ(probe.most_inside(), 1);
  // Posts from different threads interleave freely, so order is checked per poster: 200 ascending
  // ids in each vector.
  for (const std::vector<int>& ran : ran_per_poster) {
    ASSERT_EQ(ran.size(), static_cast<size_t>(kTasksPerPoster));
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
  }
}

TEST_F(ThreadPoolTest, ASequenceKnowsItsOwnTasks) {
  std::shared_ptr<SequencedTaskRunner> runner = pool_.CreateSequencedTaskRunner();
  std::shared_ptr<SequencedTaskRunner> other = pool_.CreateSequencedTaskRunner();
  EXPECT_FALSE(runner->RunsTasksInCurrentSequence());
  // Each flag starts as the opposite of what is expected, so a task that failed to write it would
  // be noticed.
  bool in_own = false;
  bool in_other = true;
  bool is_default = false;
  WaitableEvent done;
  runner->PostTask(FROM_HERE,
                   BindOnce(
                       [](SequencedTaskRunner* runner, SequencedTaskRunner* other, bool* in_own,
                          bool* in_other, bool* is_default, WaitableEvent* done) {
                         *in_own = runner->RunsTasksInCurrentSequence();
                         *in_other = other->RunsTasksInCurrentSequence();
                         *is_default = SequencedTaskRunner::GetCurrentDefault().get() == runner &&
                                       !SingleThreadTaskRunner::HasCurrentDefault();
                         done->Signal();
                       },
                       runner.get(), other.get(), &in_own, &in_other, &is_default, &done));
  ASSERT_TRUE(done.TimedWait(kLivenessTimeout));
  EXPECT_TRUE(in_own);
  EXPECT_FALSE(in_other);
  EXPECT_TRUE(is_default);
}

TEST_F(ThreadPoolTest, ParallelTasksRunAtTheSameTime) {
  // Each task waits for the other: they can only both finish when they run at once.
  WaitableEvent first_running;
  WaitableEvent second_running;
  WaitableEvent both_met;
  std::atomic<int> met{0};
  auto meet = [](WaitableEvent* mine, WaitableEvent* theirs, std::atomic<int>* met,
                 WaitableEvent* both_met) {
    // Signals before waiting; the other way round, both tasks would wait for each other in vain.
    mine->Signal();
    // With a single worker, the first task would wait out its 30 seconds and leave `met` at 0; the
    // second would then find the first's signal and raise it to 1, never to the 2 that signals
    // `both_met`.
    if (theirs->TimedWait(kLivenessTimeout) && ++*met == 2)
      both_met->Signal();
  };
  std::shared_ptr<TaskRunner> runner = pool_.CreateTaskRunner();
  runner->PostTask(FROM_HERE, BindOnce(meet, &first_running, &second_running, &met, &both_met));
  runner->PostTask(FROM_HERE, BindOnce(meet, &second_running, &first_running, &met, &both_met));
  EXPECT_TRUE(both_met.TimedWait(kLivenessTimeout));
}

TEST_F(ThreadPoolTest, DelayedTaskRunsOnceDue) {
  constexpr TimeDelta kDelay = Milliseconds(20);
  std::shared_ptr<SequencedTaskRunner> runner = pool_.CreateSequencedTaskRunner();
  // Read before the post, so the due time, which the pool computes from its own later clock
  // reading, is at least posted_at + 20 ms. Only this lower bound is checked, since a busy machine
  // may run the task later.
  TimeTicks posted_at = TimeTicks::Now();
  TimeTicks ran_at;
  WaitableEvent done;
  runner->PostDelayedTask(FROM_HERE,
                          BindOnce(
                              [](TimeTicks* ran_at, WaitableEvent* done) {
                                *ran_at = TimeTicks::Now();
                                done->Signal();
                              },
                              &ran_at, &done),
                          kDelay);
  ASSERT_TRUE(done.TimedWait(kLivenessTimeout));
  EXPECT_GE(ran_at - posted_at, kDelay);
}

using test::TaskOwning;

TEST(ThreadPoolShutdownTest, DrainsReadyTasksRefusesNewOnesAndDropsDelayedOnes) {
  ThreadPoolInstance pool("DrainPool");
  pool.Start({.max_num_workers = 2});
  std::shared_ptr<SequencedTaskRunner> runner = pool.CreateSequencedTaskRunner();

  WaitableEvent blocker_running;
  WaitableEvent release;
  bool follow_up_accepted = true;
  // Holds the sequence until `release`, so the five tasks posted next are still queued behind it
  // when shutdown begins.
  runner->PostTask(FROM_HERE, BindOnce(
                                  [](WaitableEvent* running, WaitableEvent* release,
                                     SequencedTaskRunner* runner, bool* follow_up_accepted) {
                                    running->Signal();
                                    release->Wait();
                                    // Shutdown has begun by now: no follow-up is taken.
                                    *follow_up_accepted =
                                        runner->PostTask(FROM_HERE, BindOnce([] {}));
                                  },
                                  &blocker_running, &release, runner.get(), &follow_up_accepted));
  std::vector<int> ran;
  for (int id = 1; id <= 5; ++id) {
    runner->PostTask(FROM_HERE,
                     BindOnce([](std::vector<int>* ran, int id) { ran->push_back(id); }, &ran, id));
  }
  std::thread::id delayed_destroyed_on;
  bool delayed_ran = false;
  // Due in an hour, so still waiting at shutdown. Shutdown() moves it into a local vector and thus
  // destroys it on the thread that called Shutdown().
  runner->PostDelayedTask(FROM_HERE, TaskOwning(&delayed_destroyed_on, &delayed_ran),
                          Seconds(3600));
  ASSERT_TRUE(blocker_running.TimedWait(kLivenessTimeout));

  // Shutdown() joins the workers, and one of them is blocked until `release` is signalled below,
  // so calling it on this thread would never return.
  std::thread shutdown([&] { pool.Shutdown(); });
  // Shutdown has begun once the pool refuses tasks.
  while (pool.PostDelayedTask(FROM_HERE, BindOnce([] {}), TimeDelta()))
    std::this_thread::yield();
  // Only after a refusal: signalled earlier, the blocker could post its follow-up while the pool
  // still accepts tasks.
  release.Signal();
  // Read before the join, after which get_id() no longer names the thread.
  const std::thread::id shutdown_thread = shutdown.get_id();
  shutdown.join();

  EXPECT_FALSE(follow_up_accepted);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(delayed_ran);
  EXPECT_EQ(delayed_destroyed_on, shutdown_thread);

  std::thread::id refused_destroyed_on;
  bool refused_ran = false;
  EXPECT_FALSE(runner->PostTask(FROM_HERE, TaskOwning(&refused_destroyed_on, &refused_ran)));
  EXPECT_EQ(refused_destroyed_on, std::this_thread::get_id());
  EXPECT_FALSE(refused_ran);
}

// The process's threads whose name starts with `prefix`, as the system lists them.
size_t ThreadsNamed(std::string_view prefix) {
  size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread may end between the listing and this read, which then fails and leaves it
    // uncounted. Linux keeps 15 characters of a thread name, enough for the 11 of "LazyWorker2".
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name.starts_with(prefix))
      ++count;
  }
  return count;
}

TEST(ThreadPoolWorkersTest, WorkersStartWhenWorkArrivesUpToTheBound) {
  ThreadPoolInstance pool("Lazy");
  pool.Start({.max_num_workers = 3});
  EXPECT_EQ(ThreadsNamed("LazyWorker"), 0u) << "a pool without work has no threads";

  WaitableEvent ran;
  ASSERT_TRUE(pool.PostDelayedTask(
      FROM_HERE, BindOnce([](WaitableEvent* event) { event->Signal(); }, &ran), Milliseconds(1)));
  ASSERT_TRUE(ran.TimedWait(kLivenessTimeout)) << "a delayed task gets a worker to wait for it";
  // The post found one wake-up and no free worker, so it started one. When the task came due, its
  // wake-up was removed before its sequence became ready: one piece of work for the one worker
  // already awake, so no second was started.
  EXPECT_EQ(ThreadsNamed("LazyWorker"), 1u);

  // Six tasks that all wait: the pool grows to its bound and no further.
  WaitableEvent release;
  std::atomic<int> started{0};
  // Each task blocks the worker that takes it, so with a bound of 3, three start and the other
  // three stay in the ready list.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(pool.PostDelayedTask(FROM_HERE,
                                     BindOnce(
                                         [](std::atomic<int>* started, WaitableEvent* release) {
                                           ++*started;
                                           release->Wait();
                                         },
                                         &started, &release),
                                     TimeDelta()));
  }
  const TimeTicks deadline = TimeTicks::Now() + kLivenessTimeout;
  while (started.load() < 3 && TimeTicks::Now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(started.load(), 3);
  // A worker sets its name before it takes a task, so three started tasks mean three names to
  // find.
  EXPECT_EQ(ThreadsNamed("LazyWorker"), 3u);
  // One signal has to let all six through, including the three tasks that start waiting only
  // afterwards.
  release.Signal();
  pool.Shutdown();
  EXPECT_EQ(started.load(), 6) << "ready tasks still ran at shutdown";
  // A joined thread's entry can outlive the join for a moment: the kernel wakes the joiner while
  // the thread is still on its way out.
  const TimeTicks gone_deadline = TimeTicks::Now() + kLivenessTimeout;
  while (ThreadsNamed("LazyWorker") != 0 && TimeTicks::Now() < gone_deadline)
    std::this_thread::yield();
  EXPECT_EQ(ThreadsNamed("LazyWorker"), 0u);
}

TEST(ThreadPoolShutdownTest, TasksPostedBeforeStartRunAfterIt) {
  ThreadPoolInstance pool("LateStart");
  std::shared_ptr<SequencedTaskRunner> runner = pool.CreateSequencedTaskRunner();
  WaitableEvent done;
  ASSERT_TRUE(runner->PostTask(FROM_HERE, BindOnce(&WaitableEvent::Signal, &done)));
  EXPECT_FALSE(done.IsSignaled());
  // Start() finds one ready sequence and no free worker, so it creates a worker at once.
  pool.Start();
  EXPECT_TRUE(done.TimedWait(kLivenessTimeout));
}

TEST(ThreadPoolShutdownTest, APoolThatNeverStartedRunsNothing) {
  std::thread::id destroyed_on;
  bool ran = false;
  {
    // The block ends the pool's life: its destructor shuts it down on this thread, with no workers
    // to join, and the queued task is destroyed here.
    ThreadPoolInstance pool("NeverStarted");
    ASSERT_TRUE(pool.PostDelayedTask(FROM_HERE, TaskOwning(&destroyed_on, &ran), TimeDelta()));
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(destroyed_on, std::this_thread::get_id());
}

TEST_F(ThreadPoolTest, FlushWaitsForReadyAndRunningTasksButNotForDelayedOnes) {
  const uint64_t finished_before = pool_.FlushForTesting();
  std::atomic<int> ran{0};
  std::shared_ptr<SequencedTaskRunner> runner = pool_.CreateSequencedTaskRunner();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(runner->PostTask(FROM_HERE, BindOnce(
                                                [](std::atomic<int>* ran) {
                                                  std::this_thread::sleep_for(
                                                      std::chrono::milliseconds(2));
                                                  ++*ran;
                                                },
                                                &ran)));
  }
  bool delayed_ran = false;
  ASSERT_TRUE(runner->PostDelayedTask(
      FROM_HERE, BindOnce([](bool* ran) { *ran = true; }, &delayed_ran), Seconds(60)));
  // A worker counts a task as finished and puts its sequence back in the ready list under one hold
  // of the lock, so the flush cannot slip through between two tasks. The delayed task is neither
  // ready nor running, hence exactly 20.
  EXPECT_EQ(pool_.FlushForTesting(), finished_before + 20);
  EXPECT_EQ(ran.load(), 20);
  EXPECT_FALSE(delayed_ran);
}

TEST(ThreadPoolShutdownTest, FlushOfAPoolThatIsNotRunningAnswersAtOnce) {
  ThreadPoolInstance pool("NotRunning");
  ASSERT_TRUE(pool.PostDelayedTask(FROM_HERE, BindOnce([] {}), TimeDelta()));
  // The task is ready, but the pool has not started, so the flush does not wait and the count is
  // still 0.
  EXPECT_EQ(pool.FlushForTesting(), 0u);
  pool.Start();
  pool.Shutdown();
  EXPECT_EQ(pool.FlushForTesting(), 1u);
}

// The process-wide pool and the static posting functions.
class ProcessWideThreadPoolTest : public testing::Test {
 protected:
  ProcessWideThreadPoolTest() {
    ThreadPoolInstance::Create("ProcessPool");
    ThreadPoolInstance::Get()->Start();
  }
  // Create() insists on there being no pool, so each test must leave none behind. If the test has
  // already removed it, this does nothing.
  ~ProcessWideThreadPoolTest() override { ThreadPoolInstance::Set(nullptr); }
};

TEST_F(ProcessWideThreadPoolTest, RepliesOnThePostingSequence) {
  // PostTaskAndReply() needs a current default task runner on the calling thread to bring the
  // reply back to; the executor provides it.
  SingleThreadTaskExecutor executor;
  RunLoop run_loop;
  std::thread::id task_ran_on;
  std::thread::id reply_ran_on;
  ASSERT_TRUE(ThreadPool::PostTaskAndReply(
      FROM_HERE,
      BindOnce([](std::thread::id* on) { *on = std::this_thread::get_id(); }, &task_ran_on),
      BindOnce(
          [](std::thread::id* on, RepeatingClosure quit) {
            *on = std::this_thread::get_id();
            quit.Run();
          },
          &reply_ran_on, run_loop.QuitClosure())));
  // Returns once the reply has quit the loop. The reply follows the task, so both ids are written
  // by then.
  run_loop.Run();
  EXPECT_NE(task_ran_on, std::this_thread::get_id());
  EXPECT_EQ(reply_ran_on, std::this_thread::get_id());
}

TEST_F(ProcessWideThreadPoolTest, PostingWithoutAPoolIsRefused) {
  // Made while the pool exists, since making a runner without one is fatal. It shares ownership of
  // the core, so it can still answer after the pool object is destroyed.
  std::shared_ptr<SequencedTaskRunner> runner = ThreadPool::CreateSequencedTaskRunner();
  ThreadPoolInstance::Set(nullptr);
  EXPECT_EQ(ThreadPoolInstance::Get(), nullptr);
  EXPECT_FALSE(ThreadPool::PostTask(FROM_HERE, BindOnce([] {})));
  // A runner of the destroyed pool refuses too.
  EXPECT_FALSE(runner->PostTask(FROM_HERE, BindOnce([] {})));
}

}  // namespace
}  // namespace base
