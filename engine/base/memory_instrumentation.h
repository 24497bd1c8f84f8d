// Memory instrumentation: asks, without blocking the caller, how much memory processes use.
//
//   base::RequestPrivateMemoryFootprint(getpid(), base::BindOnce(&OnDump));
//
// The measure is taken on the worker pool and the answer runs on the calling sequence. On this
// platform it comes from /proc/<pid>/status: the resident set (VmRSS), the private footprint
// (anonymous resident memory plus swapped-out memory, RssAnon + VmSwap) and the shared footprint
// (resident file and shared memory, RssFile + RssShmem), all in kilobytes.
//
// Threading: the request is made on a sequence with a current default task runner, and the
// process-wide worker pool must be running; the answer comes back on that sequence.
#ifndef ENGINE_BASE_MEMORY_INSTRUMENTATION_H_
#define ENGINE_BASE_MEMORY_INSTRUMENTATION_H_

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"

namespace base {

// The operating system's section of one process's dump, in kilobytes.
struct OSMemoryDump {
  uint64_t resident_set_kb = 0;
  uint64_t private_footprint_kb = 0;
  uint64_t shared_footprint_kb = 0;
};

struct ProcessMemoryDump {
  pid_t pid = 0;
  OSMemoryDump os_dump;
};

struct GlobalMemoryDump {
  std::vector<ProcessMemoryDump> process_dumps;
};

// `success` is false (and `dump` null) when nothing could be measured; a measured dump lists the
// processes whose figures could be read.
using MemoryDumpCallback = OnceCallback<void(bool success, std::unique_ptr<GlobalMemoryDump> dump)>;

// Measures `pid` and answers `callback` on the calling sequence. When the worker pool does not
// take the task the answer is a failure, still posted to the calling sequence.
void RequestPrivateMemoryFootprint(pid_t pid, MemoryDumpCallback callback);

namespace internal {
// The figures of one /proc/<pid>/status text; nothing when VmRSS is missing.
std::optional<OSMemoryDump> ParseOSMemoryDump(std::string_view status);
}  // namespace internal

}  // namespace base

#endif  // ENGINE_BASE_MEMORY_INSTRUMENTATION_H_
