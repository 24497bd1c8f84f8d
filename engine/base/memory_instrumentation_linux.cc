/*
 * Reads a process's memory figures from its /proc status text on a worker and hands them back on
 * the sequence that asked. RequestPrivateMemoryFootprint() fills a shared Request and posts
 * TakeMeasure(), which stores the parsed figures in it and posts Answer() to the saved runner. The
 * Request needs no lock because these steps use its fields one after another.
 */
#include "engine/base/memory_instrumentation.h"

#include <string>
#include <utility>

#include "engine/base/files.h"
#include "engine/base/location.h"
#include "engine/base/process_metrics.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"

namespace base {

namespace {

constexpr size_t kMaxStatusSize = 64 * 1024;

// One request: its figures, and the answer, which runs once on the requesting sequence.
struct Request {
  pid_t pid = 0;
  // Stays empty when the file cannot be read or has no VmRSS; Answer() reports both as failure.
  std::optional<OSMemoryDump> os_dump;
  MemoryDumpCallback callback;
  std::shared_ptr<SequencedTaskRunner> reply_runner;
};

void Answer(std::shared_ptr<Request> request) {
  if (!request->callback)
    return;
  MemoryDumpCallback callback = std::move(request->callback);
  if (!request->os_dump) {
    std::move(callback).Run(false, nullptr);
    return;
  }
  auto dump = std::make_unique<GlobalMemoryDump>();
  dump->process_dumps.push_back({.pid = request->pid, .os_dump = *request->os_dump});
  std::move(callback).Run(true, std::move(dump));
}

void TakeMeasure(std::shared_ptr<Request> request) {
  std::string status;
  if (ReadFileToStringWithMaxSize(
          FilePath("/proc/" + NumberToString(static_cast<int>(request->pid)) + "/status"), &status,
          kMaxStatusSize)) {
    request->os_dump = internal::ParseOSMemoryDump(status);
  }
  // This separate reference keeps the runner alive through PostTask(): the Request may be answered
  // and destroyed on the other sequence before the call returns.
  std::shared_ptr<SequencedTaskRunner> reply_runner = request->reply_runner;
  reply_runner->PostTask(FROM_HERE, BindOnce(&Answer, std::move(request)));
}

}  // namespace

namespace internal {

std::optional<OSMemoryDump> ParseOSMemoryDump(std::string_view status) {
  const std::optional<uint64_t> resident = FindKeyedNumber(status, "VmRSS");
  if (!resident)
    return std::nullopt;
  OSMemoryDump dump;
  dump.resident_set_kb = *resident;
  // A missing field counts as 0: RssAnon 3000 without VmSwap gives 3000, with VmSwap 500 it gives
  // 3500.
  dump.private_footprint_kb = FindKeyedNumber(status, "RssAnon").value_or(0) +
                              FindKeyedNumber(status, "VmSwap").value_or(0);
  dump.shared_footprint_kb = FindKeyedNumber(status, "RssFile").value_or(0) +
                             FindKeyedNumber(status, "RssShmem").value_or(0);
  return dump;
}

}  // namespace internal

void RequestPrivateMemoryFootprint(pid_t pid, MemoryDumpCallback callback) {
  auto request = std::make_shared<Request>();
  request->pid = pid;
  request->callback = std::move(callback);
  request->reply_runner = SequencedTaskRunner::GetCurrentDefault();
  // The task gets a copy of the pointer, so the Request and its callback are still here when
  // posting fails.
  if (ThreadPoolInstance::Get() && ThreadPool::PostTask(FROM_HERE, BindOnce(&TakeMeasure, request)))
    return;
  // No pool took the measure: the answer is a failure, still on the requesting sequence.
  request->reply_runner->PostTask(FROM_HERE, BindOnce(&Answer, std::move(request)));
}

}  // namespace base
