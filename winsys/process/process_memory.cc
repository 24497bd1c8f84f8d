/*
 * Reads a process's /proc status text once and turns its kilobyte figures into the byte counters
 * of the record. All counters of one call come from that single read.
 */
#include "winsys/process/process_memory.h"

#include <optional>
#include <string>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/process_metrics.h"

namespace winsys {

namespace {

constexpr uint64_t kBytesPerKilobyte = 1024;

// Nullopt passes through, so a missing line stays distinct from a figure of 0. A figure of 2048
// becomes 2097152 bytes.
std::optional<uint64_t> KilobytesAsBytes(const std::string& status, std::string_view key) {
  std::optional<uint64_t> kilobytes = base::internal::FindKeyedNumber(status, key);
  if (!kilobytes)
    return std::nullopt;
  return *kilobytes * kBytesPerKilobyte;
}

}  // namespace

bool GetProcessMemoryInfo(int pid, ProcessMemoryCountersEx* counters, uint32_t cb) {
  if (cb != sizeof(ProcessMemoryCountersEx) || pid <= 0)
    return false;
  std::string status;
  if (!base::ReadFileToString(base::FilePath("/proc/" + std::to_string(pid) + "/status"), &status))
    return false;
  std::optional<uint64_t> resident = KilobytesAsBytes(status, "VmRSS");
  std::optional<uint64_t> peak = KilobytesAsBytes(status, "VmHWM");
  std::optional<uint64_t> anonymous = KilobytesAsBytes(status, "RssAnon");
  // A kernel thread has no memory of its own to count.
  if (!resident || !peak || !anonymous)
    return false;
  // Filled apart from `counters`, which is assigned only once nothing can fail any more.
  ProcessMemoryCountersEx result;
  result.working_set_size = *resident;
  result.peak_working_set_size = *peak;
  // A missing VmSwap counts as 0 rather than failing the call. RssAnon 3000 and VmSwap 1000 give
  // 4096000 bytes.
  result.private_usage = *anonymous + KilobytesAsBytes(status, "VmSwap").value_or(0);
  result.pagefile_usage = result.private_usage;
  *counters = result;
  return true;
}

}  // namespace winsys
