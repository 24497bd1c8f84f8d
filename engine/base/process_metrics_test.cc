/*
 * Checks the /proc parsers against fixed text, then the live readings and the memory footprint
 * requests against the running process. The parser tests can expect exact numbers; the live ones
 * can only check bounds. The footprint tests need a task executor on the test's thread and a
 * RunLoop, because the answers arrive as tasks there, and they differ in whether a thread pool
 * exists.
 */
#include "engine/base/process_metrics.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/memory_instrumentation.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/sys_info.h"
#include "engine/base/thread_pool.h"

namespace base {
namespace {

TEST(ProcMetricsParsingTest, StatFieldsSurviveOddCommandNames) {
  // Fields 14, 15 (user, system) are 7 and 5; field 22 (start time) is 4242.
  const char kStat[] =
      "1234 (a (weird) name) S 1 1234 1234 0 -1 4194560 100 0 0 0 7 5 0 0 20 0 1 0 4242 1000 10\n";
  // The last ')' is the one after "name", so S is element 0, the two times are elements 11 and 12,
  // and the start time is element 19. The CPU time is the sum 7 + 5.
  EXPECT_EQ(internal::ParseStartTimeTicks(kStat), 4242u);
  EXPECT_EQ(internal::ParseCpuTimeTicks(kStat), 12u);
  // In turn: no text at all, a command that is never closed, and a line that stops after field 5.
  for (const char* broken : {"", "1234 (no end", "1 (x) S 1 2"}) {
    EXPECT_FALSE(internal::ParseStartTimeTicks(broken)) << broken;
    EXPECT_FALSE(internal::ParseCpuTimeTicks(broken)) << broken;
  }
}

TEST(ProcMetricsParsingTest, KeyedFiles) {
  EXPECT_EQ(internal::ParseBootTime("cpu  1 2 3\nbtime 1700000000\nprocesses 5\n"), 1700000000u);
  // The key is absent, which must give no value rather than 0.
  EXPECT_FALSE(internal::ParseBootTime("cpu 1 2 3\n"));

  const std::optional<IoCounters> io = internal::ParseIoCounters(
      "rchar: 100\nwchar: 200\nsyscr: 3\nsyscw: 4\nread_bytes: 0\nwrite_bytes: 0\n");
  ASSERT_TRUE(io);
  EXPECT_EQ(io->read_operation_count, 3u);
  EXPECT_EQ(io->write_operation_count, 4u);
  EXPECT_EQ(io->read_transfer_count, 100u);
  EXPECT_EQ(io->write_transfer_count, 200u);
  EXPECT_EQ(io->other_operation_count + io->other_transfer_count, 0u);
  // One counter out of four is not enough.
  EXPECT_FALSE(internal::ParseIoCounters("rchar: 100\n"));

  std::optional<SystemMemoryInfoKB> memory = internal::ParseMemInfo(
      "MemTotal:       16000 kB\nMemFree:  1000 kB\nMemAvailable:   8000 kB\n"
      "SwapTotal: 2000 kB\nSwapFree: 1500 kB\n");
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->total, 16000u);
  // The estimate of available memory wins over the 1000 kB that are free.
  EXPECT_EQ(memory->free, 8000u);
  EXPECT_EQ(memory->swap_total, 2000u);
  EXPECT_EQ(memory->swap_free, 1500u);
  // Without an estimate of available memory, free memory; without swap lines, no swap.
  memory = internal::ParseMemInfo("MemTotal: 10 kB\nMemFree: 4 kB\n");
  ASSERT_TRUE(memory);
  EXPECT_EQ(memory->free, 4u);
  EXPECT_EQ(memory->swap_total, 0u);
  // Unlike the other lines, the total has nothing to fall back on.
  EXPECT_FALSE(internal::ParseMemInfo("MemFree: 4 kB\n"));
  // A key is matched whole: "MemTotalX" is not "MemTotal".
  EXPECT_FALSE(internal::FindKeyedNumber("MemTotalX: 5 kB\n", "MemTotal"));
  EXPECT_FALSE(internal::FindKeyedNumber("MemTotal: lots\n", "MemTotal"));

  const std::optional<OSMemoryDump> dump = internal::ParseOSMemoryDump(
      "Name:\tx\nVmRSS:\t  900 kB\nRssAnon:\t 600 kB\nRssFile:\t 250 kB\nRssShmem:\t 50 kB\n"
      "VmSwap:\t 10 kB\n");
  ASSERT_TRUE(dump);
  EXPECT_EQ(dump->resident_set_kb, 900u);
  // 610 is RssAnon 600 plus VmSwap 10, and the shared 300 below is RssFile 250 plus RssShmem 50.
  EXPECT_EQ(dump->private_footprint_kb, 610u);
  EXPECT_EQ(dump->shared_footprint_kb, 300u);
  EXPECT_FALSE(internal::ParseOSMemoryDump("Name:\tx\n"));
}

TEST(ProcessMetricsTest, TheRunningProcess) {
  std::unique_ptr<ProcessMetrics> metrics = ProcessMetrics::CreateCurrentProcessMetrics();
  ASSERT_TRUE(metrics);
  const Time created = metrics->GetCreationTime();
  ASSERT_FALSE(created.is_null());
  EXPECT_LE(created, Time::Now());
  // Guards against a start time that lacks the boot time: ticks after boot alone would land close
  // to 1970.
  EXPECT_GT(created, Time::FromSecondsSinceUnixEpoch(1.5e9));
  // On a first call the measure runs from the process's start. It may be 0, as CPU time is counted
  // in whole ticks.
  EXPECT_GE(metrics->GetPlatformIndependentCPUUsage(), 0);

  SystemMemoryInfoKB memory;
  ASSERT_TRUE(GetSystemMemoryInfo(&memory));
  EXPECT_GT(memory.total, 0u);
  EXPECT_LE(memory.free, memory.total);
  EXPECT_GE(SysInfo::NumberOfProcessors(), 1);
  EXPECT_FALSE(SysInfo::OperatingSystemVersion().empty());
}

TEST(MemoryInstrumentationTest, AnswersOnTheCallingSequence) {
  SingleThreadTaskExecutor executor;
  ThreadPoolInstance::Create("MemoryInstrumentationTest");
  ThreadPoolInstance::Get()->Start();
  struct Answer {
    bool success = false;
    std::unique_ptr<GlobalMemoryDump> dump;
    bool on_calling_thread = false;
  };
  std::vector<Answer> answers;
  RunLoop run_loop;
  // Captures locals by reference, which holds because Run() below returns only after the second
  // answer has been recorded.
  auto record = [&](bool success, std::unique_ptr<GlobalMemoryDump> dump) {
    answers.push_back(
        {success, std::move(dump), executor.task_runner()->RunsTasksInCurrentSequence()});
    if (answers.size() == 2)
      run_loop.Quit();
  };
  RequestPrivateMemoryFootprint(GetCurrentProcId(), BindOnce(record));
  // No such process: a failure.
  RequestPrivateMemoryFootprint(-1, BindOnce(record));
  run_loop.Run();
  // The pool is unset before the first ASSERT, which leaves the test when it fails; the next test
  // relies on there being no pool.
  ThreadPoolInstance::Set(nullptr);

  ASSERT_EQ(answers.size(), 2u);
  for (const Answer& answer : answers)
    EXPECT_TRUE(answer.on_calling_thread);
  // The two answers may come in either order, so they are told apart by their outcome.
  const Answer& own = answers[0].success ? answers[0] : answers[1];
  const Answer& missing = answers[0].success ? answers[1] : answers[0];
  ASSERT_TRUE(own.success && own.dump);
  ASSERT_EQ(own.dump->process_dumps.size(), 1u);
  EXPECT_EQ(own.dump->process_dumps[0].pid, GetCurrentProcId());
  EXPECT_GT(own.dump->process_dumps[0].os_dump.resident_set_kb, 0u);
  EXPECT_FALSE(missing.success);
  EXPECT_FALSE(missing.dump);
}

TEST(MemoryInstrumentationTest, WithoutAPoolTheAnswerIsAFailure) {
  SingleThreadTaskExecutor executor;
  // Empty until the callback runs, which keeps "no answer yet" apart from "answered with a
  // failure".
  std::optional<bool> success;
  RunLoop run_loop;
  RequestPrivateMemoryFootprint(GetCurrentProcId(),
                                BindOnce(
                                    [](std::optional<bool>* success, RunLoop* run_loop, bool ok,
                                       std::unique_ptr<GlobalMemoryDump>) {
                                      *success = ok;
                                      run_loop->Quit();
                                    },
                                    &success, &run_loop));
  // Tests whether there is a value, not what it is: the callback must not run inside the request
  // itself.
  EXPECT_FALSE(success) << "answered before the calling sequence ran";
  run_loop.Run();
  // An empty optional does not equal false, so this also proves that the callback ran.
  EXPECT_EQ(success, false);
}

}  // namespace
}  // namespace base
