/*
 * Checks how a raw integrity rid becomes a level, and what a ProcessMetric reports, against a real
 * spawned sleep process. The fixture starts the child before each of its tests and kills and reaps
 * it afterwards; a test may end it earlier to see what a metric answers for a process that is
 * gone. The last test covers a metric built over no process at all.
 */
#include "src/browser/process_metric.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "winsys/process/process_token.h"
#include "winsys/testing/process_token_test_api.h"

extern char** environ;

namespace brindlex {
namespace {

// The rows sit on the edges of the ranges: 0x0fff is still untrusted and 0x1000 is low, 0x3fff is
// still high, and from 0x4000 up the answer is undetermined rather than high.
TEST(ProcessIntegrityLevelTest, FromRid) {
  const struct {
    uint32_t rid;
    ProcessIntegrityLevel level;
  } kCases[] = {
      {0x0000, ProcessIntegrityLevel::kUntrusted},
      {0x0fff, ProcessIntegrityLevel::kUntrusted},
      {0x1000, ProcessIntegrityLevel::kLow},
      {0x2000, ProcessIntegrityLevel::kMedium},
      {0x2100, ProcessIntegrityLevel::kMedium},
      {0x3000, ProcessIntegrityLevel::kHigh},
      {0x3fff, ProcessIntegrityLevel::kHigh},
      {0x4000, ProcessIntegrityLevel::kUndetermined},
      {0x5000, ProcessIntegrityLevel::kUndetermined},
  };
  for (const auto& test_case : kCases) {
    SCOPED_TRACE(test_case.rid);
    EXPECT_EQ(IntegrityLevelFromRid(test_case.rid), test_case.level);
  }
  EXPECT_TRUE(ProcessIsSandboxedFlag(ProcessIntegrityLevel::kUntrusted));
  EXPECT_TRUE(ProcessIsSandboxedFlag(ProcessIntegrityLevel::kLow));
  // An undetermined level counts as not sandboxed, like medium and high.
  EXPECT_FALSE(ProcessIsSandboxedFlag(ProcessIntegrityLevel::kUndetermined));
  EXPECT_FALSE(ProcessIsSandboxedFlag(ProcessIntegrityLevel::kMedium));
  EXPECT_FALSE(ProcessIsSandboxedFlag(ProcessIntegrityLevel::kHigh));
}

// A real child process that sleeps until the test ends it.
class ProcessMetricTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char sleep_path[] = "/bin/sleep";
    char seconds[] = "30";
    // posix_spawn takes non-const argument strings and a null-terminated list, hence the local
    // arrays. The 30 seconds bound the child's life if the test process dies before TearDown.
    char* argv[] = {sleep_path, seconds, nullptr};
    ASSERT_EQ(posix_spawn(&child_, sleep_path, nullptr, nullptr, argv, environ), 0);
  }
  void TearDown() override {
    winsys::testing::ResetIntegrityRidsForTesting();
    // EndChild leaves 0 here, so a child the test already ended is not killed twice; kill with pid
    // 0 would signal the test's own process group.
    if (child_ > 0)
      EndChild();
  }
  void EndChild() {
    kill(child_, SIGKILL);
    // Until it is reaped, a killed child remains a zombie that still holds its pid.
    waitpid(child_, nullptr, 0);
    child_ = 0;
  }

  pid_t child_ = 0;
};

TEST_F(ProcessMetricTest, MemoryFiguresOfARealChild) {
  ProcessHandle handle = ProcessHandle::Open(child_);
  ASSERT_TRUE(handle.IsValid());
  ProcessMetric metric(3, handle, base::ProcessMetrics::CreateProcessMetrics(child_), "",
                       "sleeper");
  EXPECT_EQ(metric.process().pid(), child_);
  EXPECT_NE(metric.process().fd(), handle.fd());  // Its own duplicate.
  EXPECT_NE(metric.metrics(), nullptr);
  EXPECT_EQ(metric.name(), "sleeper");

  // The child may still be turning into sleep; the figures hold at any moment.
  ProcessMemoryFigures figures = metric.ProcessMemoryInfo();
  EXPECT_GT(figures.working_set, 0u);
  EXPECT_GE(figures.peak_working_set, figures.working_set);
  EXPECT_GT(figures.private_bytes, 0u);
  // A sleep process stays far below 1 GiB, so this catches a figure scaled up by a wrong unit.
  EXPECT_LT(figures.working_set, 1024u * 1024u * 1024u);

  EndChild();
  // The same metric outlives its process and then answers with empty figures, not the last ones it
  // read.
  EXPECT_EQ(metric.ProcessMemoryInfo(), ProcessMemoryFigures());
  EXPECT_EQ(metric.ProcessIntegrityLevelQuery(), ProcessIntegrityLevel::kUndetermined);
}

TEST_F(ProcessMetricTest, IntegrityLevelOfARealChild) {
  ProcessMetric metric(3, ProcessHandle::Open(child_), nullptr, "", "");
  // The child inherits the test's effective user, so the expected level depends on who runs the
  // test.
  EXPECT_EQ(metric.ProcessIntegrityLevelQuery(),
            geteuid() == 0 ? ProcessIntegrityLevel::kHigh : ProcessIntegrityLevel::kMedium);
  winsys::testing::SetIntegrityRidForTesting(child_, winsys::kLowRid);
  // The level is asked anew on each query: one metric reports both rids set after it was made.
  EXPECT_EQ(metric.ProcessIntegrityLevelQuery(), ProcessIntegrityLevel::kLow);
  winsys::testing::SetIntegrityRidForTesting(child_, winsys::kSystemRid);
  EXPECT_EQ(metric.ProcessIntegrityLevelQuery(), ProcessIntegrityLevel::kUndetermined);
}

TEST(ProcessMetricWithoutProcessTest, AnswersNothing) {
  ProcessMetric metric(1, ProcessHandle(), nullptr, "service", "");
  EXPECT_EQ(metric.ProcessMemoryInfo(), ProcessMemoryFigures());
  EXPECT_EQ(metric.ProcessIntegrityLevelQuery(), ProcessIntegrityLevel::kUndetermined);
  EXPECT_EQ(metric.service_name(), "service");
}

}  // namespace
}  // namespace brindlex
