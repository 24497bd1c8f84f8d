#include "src/common/process_role.h"
#include "engine/content/content_switches.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/command_line.h"
#include "src/common/process_switches.h"

namespace brindlex {
namespace {

// The answers are cached per process, so every case runs in a child process of its own (the
// "threadsafe" style re-executes the test binary, so the child starts with nothing cached). The
// parent never asks.

void InitCommandLine(const std::vector<std::string>& switches) {
  std::vector<std::string> argv = {"brindlex"};
  argv.insert(argv.end(), switches.begin(), switches.end());
  std::vector<const char*> pointers;
  for (const std::string& arg : argv)
    pointers.push_back(arg.c_str());
  base::CommandLine::Reset();
  ASSERT_TRUE(base::CommandLine::Init(static_cast<int>(pointers.size()), pointers.data()));
}

// Ends the child: 0 when no expectation failed. The parent shows only the child's standard error,
// so the failures are repeated there.
[[noreturn]] void ExitWithTestResult() {
  const ::testing::TestResult* result =
      ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed())
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

struct RoleCase {
  std::vector<std::string> switches;
  std::string type_text;
  bool main, renderer, utility;
};

void PrintTo(const RoleCase& c, std::ostream* os) {
  *os << "{";
  for (const std::string& entry : c.switches)
    *os << " " << entry;
  *os << " }";
}

class ProcessRoleTest : public ::testing::TestWithParam<RoleCase> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(ProcessRoleTest, AnswersFromTheProcessTypeSwitch) {
  const RoleCase& c = GetParam();
  EXPECT_EXIT(
      {
        InitCommandLine(c.switches);
        EXPECT_EQ(GetProcessTypeText(), c.type_text);
        EXPECT_EQ(IsMainProcess(), c.main);
        EXPECT_EQ(IsRendererProcess(), c.renderer);
        EXPECT_EQ(IsUtilityProcess(), c.utility);
        ExitWithTestResult();
      },
      ::testing::ExitedWithCode(0), "");
}

const std::string kType = std::string("--") + content::switches::kProcessType + "=";

INSTANTIATE_TEST_SUITE_P(
    Roles,
    ProcessRoleTest,
    ::testing::Values(
        RoleCase{{}, "", true, false, false},
        RoleCase{{"--type="}, "", true, false, false},
        RoleCase{{"--type"}, "", true, false, false},
        RoleCase{{kType + content::switches::kRendererProcess}, "renderer", false, true, false},
        RoleCase{{kType + content::switches::kUtilityProcess}, "utility", false, false, true},
        // Exact comparison: no prefixes, no case folding.
        RoleCase{{"--type=rendererx"}, "rendererx", false, false, false},
        RoleCase{{"--type=render"}, "render", false, false, false},
        RoleCase{{"--type=Renderer"}, "Renderer", false, false, false},
        RoleCase{{"--type=UTILITY"}, "UTILITY", false, false, false},
        // A value that is not ASCII reads as empty: such a process is the main process.
        RoleCase{{"--type=r\xC3\xA9nderer"}, "", true, false, false},
        // Roles that are none of the three.
        RoleCase{{kType + content::switches::kGpuProcess}, "gpu-process", false, false, false},
        RoleCase{{kType + switches::kCrashHandlerProcess}, "crash-handler", false, false, false},
        RoleCase{{kType + switches::kRelauncherProcess}, "relauncher", false, false, false},
        // After "--" nothing is a switch.
        RoleCase{{"--", "--type=renderer"}, "", true, false, false},
        // The last of several wins, as for every switch.
        RoleCase{{"--type=renderer", "--type=utility"}, "utility", false, false, true}));

TEST(ProcessRoleCachingTest, PredicatesKeepTheirFirstAnswer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitCommandLine({"--type=renderer"});
        EXPECT_TRUE(IsRendererProcess());
        EXPECT_FALSE(IsUtilityProcess());
        InitCommandLine({"--type=utility"});
        // The text follows the command line; the predicates do not.
        EXPECT_EQ(GetProcessTypeText(), "utility");
        EXPECT_TRUE(IsRendererProcess());
        EXPECT_FALSE(IsUtilityProcess());
        // First asked now, so it sees the current command line.
        EXPECT_FALSE(IsMainProcess());
        ExitWithTestResult();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ProcessRoleCachingTest, ConcurrentFirstCallsAgree) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitCommandLine({"--type=utility"});
        std::vector<std::thread> threads;
        std::vector<char> answers(16, 0);
        for (size_t i = 0; i < answers.size(); ++i)
          threads.emplace_back([&answers, i] {
            answers[i] = IsUtilityProcess() && !IsMainProcess() && !IsRendererProcess();
          });
        for (std::thread& thread : threads)
          thread.join();
        for (char answer : answers)
          EXPECT_TRUE(answer);
        ExitWithTestResult();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brindlex
