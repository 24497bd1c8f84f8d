// The memory counters of a process, in the system's extended counters record.
//
// The model reads them from the process's /proc status: the working set is its resident set
// (VmRSS), the peak working set its high-water mark (VmHWM), and the private usage (also the page
// file usage) its anonymous memory, resident or swapped out (RssAnon + VmSwap). The paged and
// non-paged pool figures and the page-fault count are 0.
//
// TODO: take the kernel object model's process handle instead of a process id once winsys has one.
//
// Threading: any thread.
#ifndef WINSYS_PROCESS_PROCESS_MEMORY_H_
#define WINSYS_PROCESS_PROCESS_MEMORY_H_

#include <cstdint>

namespace winsys {

struct ProcessMemoryCountersEx {
  uint32_t cb = sizeof(ProcessMemoryCountersEx);
  uint32_t page_fault_count = 0;
  uint64_t peak_working_set_size = 0;
  uint64_t working_set_size = 0;
  uint64_t quota_peak_paged_pool_usage = 0;
  uint64_t quota_paged_pool_usage = 0;
  uint64_t quota_peak_non_paged_pool_usage = 0;
  uint64_t quota_non_paged_pool_usage = 0;
  uint64_t pagefile_usage = 0;
  uint64_t peak_pagefile_usage = 0;
  uint64_t private_usage = 0;
};
static_assert(sizeof(ProcessMemoryCountersEx) == 80);

// Fills `counters` (whose `cb` must be its size) for the process `pid`; false, `counters` as it
// was, when the process is gone or its counters cannot be read.
bool GetProcessMemoryInfo(int pid, ProcessMemoryCountersEx* counters, uint32_t cb);

}  // namespace winsys

#endif  // WINSYS_PROCESS_PROCESS_MEMORY_H_
