#include "src/startup/node_integration.h"

#include <fcntl.h>
#include <unistd.h>
#include <uv.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/run_loop.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/string_split.h"
#include "engine/base/waitable_event.h"
#include "gtest/gtest.h"
#include "src/startup/fuse_block_layout.h"
#include "src/startup/fuses.h"
#include "src/startup/node_integration_linux.h"
#include "src/startup/node_options.h"
#include "src/startup/testing/node_environment_test.h"

namespace brindlex {
namespace {

// The platform's integration, with a journal of the embed thread's polls.
class RecordingIntegration : public NodeIntegrationLinux {
 public:
  struct Poll {
    uint64_t start_ns;
    uint64_t end_ns;
  };

  explicit RecordingIntegration(NodeIntegrationKind kind) : NodeIntegrationLinux(kind) {}
  ~RecordingIntegration() override { StopEmbedThread(); }

  std::vector<Poll> polls() {
    base::AutoLock hold(lock_);
    return polls_;
  }
  // Signalled when a poll starts.
  base::WaitableEvent& poll_started() { return poll_started_; }

  // Runs the test thread's tasks (the passes) until the embed thread waits in a poll whose
  // timeout is at least `timeout_ms`. A poll with a shorter timeout (the engine's own delayed work)
  // is cut short by a task of `test` that makes an immediate due.
  void RunUntilPollingAtLeast(testing::NodeEnvironmentTest* test, int timeout_ms) {
    for (;;) {
      const int polling = polling_timeout_ms_.load();
      if (polling >= timeout_ms)
        return;
      if (polling != kNotPolling) {
        base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
            FROM_HERE, base::BindOnce(
                           [](testing::NodeEnvironmentTest* test) {
                             test->RunScript("setImmediate(() => {})");
                           },
                           test));
      }
      base::RunLoop().RunUntilIdle();
      poll_started_.TimedWait(base::TimeDelta::FromMilliseconds(1));
    }
  }

 protected:
  void PollEvents(int timeout_ms) override {
    const uint64_t start = uv_hrtime();
    polling_timeout_ms_.store(timeout_ms < 0 ? std::numeric_limits<int>::max() : timeout_ms);
    poll_started_.Signal();
    NodeIntegrationLinux::PollEvents(timeout_ms);
    polling_timeout_ms_.store(kNotPolling);
    base::AutoLock hold(lock_);
    polls_.push_back({start, uv_hrtime()});
  }

 private:
  static constexpr int kNotPolling = -1;

  std::atomic<int> polling_timeout_ms_{kNotPolling};
  base::Lock lock_;
  std::vector<Poll> polls_;
  base::WaitableEvent poll_started_;
};

class NodeIntegrationTest : public testing::NodeEnvironmentTest {
 public:
  static void SetUpTestSuite() {
    NodeEnvironmentTest::SetUpTestSuite();
    // The engine's memory reducer keeps a delayed task a few seconds out, which would cap every
    // poll's timeout; the tests below need polls that only a wake-up ends. Heaps of isolates made
    // from now on read the flag.
    v8::V8::SetFlagsFromString("--no-memory-reducer");
  }

 protected:
  // Runs the test thread's tasks (the passes) until `done` answers true. A main process's message
  // loop does not end when Node's loop runs out of work, so the tests stop it themselves.
  template <typename Predicate>
  void RunUntil(Predicate done) {
    while (!done()) {
      base::RunLoop run_loop;
      base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
          FROM_HERE, run_loop.QuitClosure(), base::TimeDelta::FromMilliseconds(2));
      run_loop.Run();
    }
  }
  void RunUntilScript(const std::string& condition) {
    RunUntil([&] { return RunScriptToString(condition) == "true"; });
  }

  RecordingIntegration* StartRecording(NodeIntegrationKind kind,
                                       std::vector<std::string> arguments = {"brindlex"}) {
    auto integration = std::make_unique<RecordingIntegration>(kind);
    RecordingIntegration* recording = integration.get();
    StartEnvironment(std::move(integration), std::move(arguments));
    return recording;
  }
};

TEST_F(NodeIntegrationTest, TimersFireInsideTheMessageLoop) {
  StartRecording(NodeIntegrationKind::kMain);
  RunScript(R"(
    globalThis.order = [];
    // Node takes each timer's start from a fresh clock reading, so the gap between the two
    // calls must stay far below the difference of their delays even on a loaded machine.
    setTimeout(() => order.push('late'), 250);
    setTimeout(() => order.push('early'), 1);
    Promise.resolve().then(() => order.push('microtask'));
  )");
  RunUntilScript("order.length === 3");
  EXPECT_EQ(RunScriptToString("order.join()"), "microtask,early,late");
}

// A web worker's message loop ends once Node's loop has no work left; a main process's lives on.
TEST_F(NodeIntegrationTest, OnlyAWorkersMessageLoopEndsWhenNodesLoopIsIdle) {
  for (NodeIntegrationKind kind : {NodeIntegrationKind::kWebWorker, NodeIntegrationKind::kMain}) {
    SCOPED_TRACE(static_cast<int>(kind));
    StartRecording(kind);
    base::RunLoop run_loop;
    bool ended_by_the_test = false;
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
        FROM_HERE,
        base::BindOnce(
            [](bool* ended, base::RunLoop* loop) {
              *ended = true;
              loop->Quit();
            },
            &ended_by_the_test, &run_loop),
        base::TimeDelta::FromMilliseconds(300));
    run_loop.Run();
    EXPECT_EQ(ended_by_the_test, kind == NodeIntegrationKind::kMain);
    DestroyEnvironment();
    integration_.reset();
  }
}

// A main process's loop without work: the embed thread waits without polling (a poll would return
// at once, pass after pass), and script that gives the loop work again is served.
TEST_F(NodeIntegrationTest, ALoopWithoutWorkIsNotPolledUntilScriptGivesItWork) {
  RecordingIntegration* integration = StartRecording(NodeIntegrationKind::kMain);
  const auto until = base::TimeTicks::Now() + base::TimeDelta::FromMilliseconds(200);
  RunUntil([&] { return base::TimeTicks::Now() >= until; });
  EXPECT_LE(integration->polls().size(), 1u) << "the embed thread polled a loop without work";
  RunScript("globalThis.fired = false; setTimeout(() => { globalThis.fired = true; }, 5)");
  RunUntilScript("globalThis.fired === true");
}

TEST_F(NodeIntegrationTest, TheEmbedThreadPollsOnlyBetweenPasses) {
  RecordingIntegration* integration = StartRecording(NodeIntegrationKind::kMain);
  RunScript(R"(
    globalThis.ticks = [];
    let left = 8;
    const timer = setInterval(() => {
      ticks.push(process.hrtime.bigint());
      if (--left === 0) clearInterval(timer);
    }, 2);
  )");
  RunUntilScript("ticks.length === 8");

  std::vector<uint64_t> ticks;
  for (const std::string& tick :
       base::SplitString(RunScriptToString("ticks.join()"), ",", base::TRIM_WHITESPACE,
                         base::SPLIT_WANT_NONEMPTY)) {
    uint64_t value = 0;
    ASSERT_TRUE(base::StringToUint64(tick, &value)) << tick;
    ticks.push_back(value);
  }
  ASSERT_EQ(ticks.size(), 8u);
  const std::vector<RecordingIntegration::Poll> polls = integration->polls();
  // Every timer callback ran in a pass of the owner, and never while the embed thread polled. The
  // first may run in the pass that the script's own wake-up brings, before any poll.
  EXPECT_GE(polls.size() + 1, ticks.size());
  for (uint64_t tick : ticks) {
    for (const RecordingIntegration::Poll& poll : polls) {
      EXPECT_FALSE(tick > poll.start_ns && tick < poll.end_ns)
          << "a callback ran at " << tick << " during a poll from " << poll.start_ns << " to "
          << poll.end_ns;
    }
  }
  // The polls themselves follow each other: a new one starts only after the previous pass.
  for (size_t i = 1; i < polls.size(); ++i)
    EXPECT_GE(polls[i].start_ns, polls[i - 1].end_ns);
}

TEST_F(NodeIntegrationTest, DestructionWhileTheEmbedThreadPollsEndsIt) {
  RecordingIntegration* integration = StartRecording(NodeIntegrationKind::kMain);
  RunScript("globalThis.pending = setTimeout(() => {}, 3600 * 1000)");
  integration->RunUntilPollingAtLeast(this, 3000 * 1000);
  DestroyEnvironment();
  integration_.reset();
  // Reaching this line is the test: the destructor did not wait for the hour to pass.
}

TEST_F(NodeIntegrationTest, APassWithoutAnEnvironmentLeavesTheEmbedThreadWaiting) {
  auto integration = std::make_unique<RecordingIntegration>(NodeIntegrationKind::kUtility);
  RecordingIntegration* recording = integration.get();
  recording->PrepareEmbedThread();
  recording->StartLoopPolling();
  recording->RunLoopOnce();
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(recording->polls().empty());
  EXPECT_FALSE(recording->poll_started().IsSignaled());
  integration.reset();
}

TEST_F(NodeIntegrationTest, ATimerThatATaskAddsBetweenPassesIsNotMissed) {
  RecordingIntegration* integration = StartRecording(NodeIntegrationKind::kMain);
  RunScript("globalThis.keep = setInterval(() => {}, 3600 * 1000)");
  integration->RunUntilPollingAtLeast(this, 3000 * 1000);
  executor_->task_runner()->PostTask(FROM_HERE, base::BindOnce(
                                                    [](NodeIntegrationTest* test) {
                                                      test->RunScript(R"(
        setTimeout(() => { globalThis.fired = true; clearInterval(keep); }, 10);
      )");
                                                    },
                                                    this));
  RunUntilScript("globalThis.fired === true");
}

// A descriptor that a task starts to watch between passes, with nothing else changing: the loop
// hands the watcher to its backend only in its next pass, which the wake-up brings.
struct PipeWatch {
  NodeIntegrationTest* test = nullptr;
  uv_poll_t poll;
  int fds[2] = {-1, -1};
  bool readable = false;
};

void StartWatchingAFilledPipe(PipeWatch* watch, uv_loop_t* loop) {
  ASSERT_EQ(pipe2(watch->fds, O_CLOEXEC | O_NONBLOCK), 0);
  ASSERT_EQ(write(watch->fds[1], "x", 1), 1);
  ASSERT_EQ(uv_poll_init(loop, &watch->poll, watch->fds[0]), 0);
  watch->poll.data = watch;
  ASSERT_EQ(uv_poll_start(&watch->poll, UV_READABLE,
                          [](uv_poll_t* poll, int status, int events) {
                            auto* watch = static_cast<PipeWatch*>(poll->data);
                            watch->readable = true;
                            uv_close(reinterpret_cast<uv_handle_t*>(poll), [](uv_handle_t* poll) {
                              auto* watch = static_cast<PipeWatch*>(poll->data);
                              close(watch->fds[0]);
                              close(watch->fds[1]);
                            });
                            watch->test->RunScript("clearInterval(keep)");
                          }),
            0);
}

TEST_F(NodeIntegrationTest, AWatcherThatATaskStartsBetweenPassesIsNotMissed) {
  RecordingIntegration* integration = StartRecording(NodeIntegrationKind::kMain);
  RunScript("globalThis.keep = setInterval(() => {}, 3600 * 1000)");
  integration->RunUntilPollingAtLeast(this, 3000 * 1000);
  PipeWatch watch;
  watch.test = this;
  executor_->task_runner()->PostTask(
      FROM_HERE, base::BindOnce(&StartWatchingAFilledPipe, &watch, integration->uv_loop()));
  RunUntil([&] { return watch.readable; });
}

// The part of that which the loop's state alone decides, without threads or script.
class WatcherCheckingIntegration : public NodeIntegrationLinux {
 public:
  WatcherCheckingIntegration() : NodeIntegrationLinux(NodeIntegrationKind::kWebWorker) {}
  using NodeIntegrationLinux::LoopHasUnregisteredChanges;
};

TEST(NodeIntegrationLinuxTest, WatchersAreUnregisteredUntilTheNextPass) {
  WatcherCheckingIntegration integration;
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  uv_poll_t poll;
  ASSERT_EQ(uv_poll_init(integration.uv_loop(), &poll, fds[0]), 0);
  ASSERT_EQ(uv_poll_start(&poll, UV_READABLE, [](uv_poll_t*, int, int) {}), 0);
  EXPECT_TRUE(integration.LoopHasUnregisteredChanges());
  uv_run(integration.uv_loop(), UV_RUN_NOWAIT);
  EXPECT_FALSE(integration.LoopHasUnregisteredChanges()) << "the pass handed it to epoll";
  ASSERT_EQ(uv_poll_start(&poll, UV_READABLE | UV_WRITABLE, [](uv_poll_t*, int, int) {}), 0);
  EXPECT_TRUE(integration.LoopHasUnregisteredChanges()) << "a changed watcher waits again";
  uv_close(reinterpret_cast<uv_handle_t*>(&poll), nullptr);
  uv_run(integration.uv_loop(), UV_RUN_NOWAIT);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(NodeIntegrationTest, AWebWorkersLoopIsDrainedAndClosed) {
  RecordingIntegration* integration = StartRecording(NodeIntegrationKind::kWebWorker);
  ASSERT_NE(integration->uv_loop(), uv_default_loop());
  // A handle that nobody closes (a worker's page globals have no timers to make one with).
  uv_timer_t abandoned;
  ASSERT_EQ(uv_timer_init(integration->uv_loop(), &abandoned), 0);
  ASSERT_EQ(uv_timer_start(
                &abandoned, [](uv_timer_t*) {}, 3600 * 1000, 0),
            0);
  DestroyEnvironment();
  // Closing the loop is checked: a handle left open would end the test binary here.
  integration_.reset();
  EXPECT_TRUE(uv_is_closing(reinterpret_cast<uv_handle_t*>(&abandoned)));
}

TEST_F(NodeIntegrationTest, TheOtherKindsLeaveTheDefaultLoopOpen) {
  StartRecording(NodeIntegrationKind::kMain);
  DestroyEnvironment();
  integration_.reset();
  uv_timer_t timer;
  ASSERT_EQ(uv_timer_init(uv_default_loop(), &timer), 0);
  bool fired = false;
  timer.data = &fired;
  ASSERT_EQ(uv_timer_start(
                &timer, [](uv_timer_t* timer) { *static_cast<bool*>(timer->data) = true; }, 0, 0),
            0);
  uv_run(uv_default_loop(), UV_RUN_ONCE);
  uv_close(reinterpret_cast<uv_handle_t*>(&timer), nullptr);
  uv_run(uv_default_loop(), UV_RUN_NOWAIT);
  EXPECT_TRUE(fired);
}

TEST_F(NodeIntegrationTest, ApplicationCodeIsJoinedUntilItHasLoaded) {
  const std::string entry = WriteModule(
      "app.js", "setTimeout(() => process.markAppLoaded(), 5); setInterval(() => {}, 1000);");
  auto integration = std::make_unique<RecordingIntegration>(NodeIntegrationKind::kMain);
  RecordingIntegration* recording = integration.get();
  StartEnvironment(std::move(integration), {"brindlex", entry}, /*start_polling=*/false);
  EXPECT_FALSE(recording->application_code_loaded());
  recording->JoinApplicationCode();
  EXPECT_TRUE(recording->application_code_loaded());
}

// Node's per-process set-up happens once per process: each case runs in a child of its own, which
// ends with 0 when the set-up did what the case expects.
void InitializeNodeAndExit(std::vector<std::string> argv,
                           bool fuse_node_options,
                           const char* options_variable,
                           const char* expected_variable) {
  static volatile uint8_t fuses[kFuseCount] = {kFuseOn, kFuseOn, kFuseOn, kFuseOn,
                                               kFuseOn, kFuseOn, kFuseOn};
  fuses[static_cast<size_t>(Fuse::kNodeOptions)] = fuse_node_options ? kFuseOn : kFuseOff;
  SetFuseBytesForTesting(fuses);
  std::vector<const char*> pointers;
  for (const std::string& argument : argv)
    pointers.push_back(argument.c_str());
  base::CommandLine::Reset();
  base::CommandLine::Init(static_cast<int>(pointers.size()), pointers.data());
  setenv(std::string(kNodeOptionsVariable).c_str(), options_variable, 1);

  NodeIntegration::Create(NodeIntegrationKind::kMain)->NodeIntegrationInit({});
  const char* variable = getenv(std::string(kNodeOptionsVariable).c_str());
  const bool as_expected =
      IsNodeInitialized() && variable && std::string_view(variable) == expected_variable;
  std::fflush(stderr);
  _exit(as_expected ? 0 : 1);
}

TEST(NodeIntegrationInitTest, TheOptionsVariableFollowsFuseTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The test binary is not the development executable: it counts as a packaged application.
  EXPECT_EXIT(
      InitializeNodeAndExit({"brindlex"}, /*fuse_node_options=*/true,
                            "--openssl-config=/etc/x.cnf --trace-warnings", "--trace-warnings"),
      ::testing::ExitedWithCode(0), std::string(kPackagedOptionMessage));
  EXPECT_EXIT(
      InitializeNodeAndExit({"brindlex"}, /*fuse_node_options=*/false, "--trace-warnings", ""),
      ::testing::ExitedWithCode(0), std::string(kNodeOptionsIgnoredMessage));
}

TEST(NodeIntegrationInitTest, ArgumentsThatNodeRefusesEndTheProcessWithNodesCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InitializeNodeAndExit({"/opt/app/brindlex", "--inspect-port"},
                                    /*fuse_node_options=*/true, "", ""),
              ::testing::ExitedWithCode(9), "brindlex: .*--inspect-port");
}

// The argument list of the roles' environments; the test process's command line stands in for
// the process's.
class NodeArgumentListTest : public testing::NodeEnvironmentTest {
 protected:
  void SetUp() override {
    NodeEnvironmentTest::SetUp();
    saved_argv_ = base::CommandLine::ForCurrentProcess()->argv();
  }
  void TearDown() override {
    SetFuseBytesForTesting(nullptr);
    UseCommandLine(saved_argv_);
    NodeEnvironmentTest::TearDown();
  }
  void UseCommandLine(const std::vector<std::string>& argv) {
    base::CommandLine::Reset();
    base::CommandLine::Init(argv.size(), PointersTo(argv).data());
  }
  static std::vector<const char*> PointersTo(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
      pointers.push_back(text.c_str());
    return pointers;
  }

  std::vector<std::string> saved_argv_;
};

TEST_F(NodeArgumentListTest, KeepsWhatNodeMaySeeInOrder) {
  UseCommandLine({"/opt/app/brindlex", "--inspect=9229", "--trace-warnings", "--no-sandbox",
                  "--enable-source-maps", "app.js", "--inspect-brk-node", "--",
                  "--throw-deprecation"});
  struct Case {
    const char* name;
    bool fuse_check3;
    NodeIntegrationKind kind;
    std::vector<std::string> expected;
  } cases[] = {
      {"fuse 3 on",
       true,
       NodeIntegrationKind::kMain,
       {"brindlex", "--inspect=9229", "--trace-warnings", "--enable-source-maps",
        "--inspect-brk-node", "--", "--throw-deprecation"}},
      {"fuse 3 off drops the debugging options",
       false,
       NodeIntegrationKind::kUtility,
       {"brindlex", "--trace-warnings", "--enable-source-maps", "--", "--throw-deprecation"}},
      {"a renderer ends with the fetch option",
       false,
       NodeIntegrationKind::kRenderer,
       {"brindlex", "--trace-warnings", "--enable-source-maps", "--", "--throw-deprecation",
        std::string(kNoNodeFetchOption)}},
      {"so does a web worker",
       true,
       NodeIntegrationKind::kWebWorker,
       {"brindlex", "--inspect=9229", "--trace-warnings", "--enable-source-maps",
        "--inspect-brk-node", "--", "--throw-deprecation", std::string(kNoNodeFetchOption)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    volatile uint8_t fuses[kFuseCount] = {
        kFuseOn, kFuseOn, kFuseOn, c.fuse_check3 ? kFuseOn : kFuseOff, kFuseOn, kFuseOn, kFuseOn};
    SetFuseBytesForTesting(fuses);
    EXPECT_EQ(NodeIntegration::Create(c.kind)->NodeArgumentList(), c.expected);
    SetFuseBytesForTesting(nullptr);
  }
}

TEST_F(NodeArgumentListTest, StartsWithTheProductWordWhenNothingIsKept) {
  UseCommandLine({"/opt/app/brindlex", "--no-sandbox", "app.js"});
  EXPECT_EQ(NodeIntegration::Create(NodeIntegrationKind::kMain)->NodeArgumentList(),
            (std::vector<std::string>{"brindlex"}));
}

}  // namespace
}  // namespace brindlex
