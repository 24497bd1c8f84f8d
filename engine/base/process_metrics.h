// What the operating system tells about a process and about the machine: the process's start
// time, I/O counters and CPU usage; the machine's memory; the C allocator's counters.
//
// On this platform the figures come from /proc. The ProcessMetrics object keeps the process's
// /proc folder open (its handle to the process) for its whole life.
//
// Threading: a ProcessMetrics is used on one thread at a time; the free functions on any thread.
#ifndef ENGINE_BASE_PROCESS_METRICS_H_
#define ENGINE_BASE_PROCESS_METRICS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/base/time.h"

namespace base {

// The I/O counters of a process, as the platform counts them: read and write calls and the bytes
// they moved; the "other" counters stay 0 on this platform.
struct IoCounters {
  uint64_t read_operation_count = 0;
  uint64_t write_operation_count = 0;
  uint64_t other_operation_count = 0;
  uint64_t read_transfer_count = 0;
  uint64_t write_transfer_count = 0;
  uint64_t other_transfer_count = 0;
};

// The id of the calling process.
int GetCurrentProcId();

class ProcessMetrics {
 public:
  // Null when the process's /proc folder cannot be opened.
  static std::unique_ptr<ProcessMetrics> CreateCurrentProcessMetrics();
  // The metrics of process `pid`; null when it is gone or its /proc folder cannot be opened.
  static std::unique_ptr<ProcessMetrics> CreateProcessMetrics(int pid);

  ProcessMetrics(const ProcessMetrics&) = delete;
  ProcessMetrics& operator=(const ProcessMetrics&) = delete;
  ~ProcessMetrics();

  // When the process started; the null time when the platform does not say.
  Time GetCreationTime() const;
  // False when the counters cannot be read.
  bool GetIOCounters(IoCounters* counters) const;
  // The CPU time the process used, as a percentage of one processor, since the previous call (the
  // first call: since the process started). 100 per fully busy processor; 0 when unknown.
  double GetPlatformIndependentCPUUsage();

 private:
  explicit ProcessMetrics(int proc_dir_fd);

  // Reads a file of the process's /proc folder, at most 64 KiB.
  std::optional<std::string> ReadProcFile(std::string_view name) const;

  const int proc_dir_fd_;
  // The previous CPU measure: the process's CPU time and the wall time of the reading.
  std::optional<TimeDelta> last_cpu_time_;
  Time last_wall_time_;
};

// The machine's memory, in kilobytes.
struct SystemMemoryInfoKB {
  uint64_t total = 0;
  // What can be given to processes without swapping: the kernel's estimate of available memory
  // when it gives one, else the free memory.
  uint64_t free = 0;
  uint64_t swap_total = 0;
  uint64_t swap_free = 0;
};
// False when the platform's memory information cannot be read.
bool GetSystemMemoryInfo(SystemMemoryInfoKB* info);

// The C allocator's view of the process's heap, in bytes: what is handed out, and what the
// allocator holds from the system (handed out or not).
struct AllocatorMemoryUsage {
  uint64_t allocated_bytes = 0;
  uint64_t total_bytes = 0;
};
AllocatorMemoryUsage GetAllocatorMemoryUsage();

// The parsers behind the /proc readings, for tests. Each answers nothing for text it cannot read.
namespace internal {
// /proc/<pid>/stat: the start time field (22nd), in clock ticks after boot. The command field
// may hold spaces and parentheses; the last ')' ends it.
std::optional<uint64_t> ParseStartTimeTicks(std::string_view stat);
// /proc/<pid>/stat: user plus system time (fields 14 and 15), in clock ticks.
std::optional<uint64_t> ParseCpuTimeTicks(std::string_view stat);
// /proc/stat: the boot time ("btime"), seconds since the Unix epoch.
std::optional<uint64_t> ParseBootTime(std::string_view stat);
// /proc/<pid>/io.
std::optional<IoCounters> ParseIoCounters(std::string_view io);
// /proc/meminfo.
std::optional<SystemMemoryInfoKB> ParseMemInfo(std::string_view meminfo);
// The value of the "<key>:" line of a "key: value [kB]" text such as /proc/<pid>/status.
std::optional<uint64_t> FindKeyedNumber(std::string_view text, std::string_view key);
}  // namespace internal

}  // namespace base

#endif  // ENGINE_BASE_PROCESS_METRICS_H_
