// ProcessMetric: one process of the application in the process-metrics report, with its memory
// figures and, on this platform, its integrity level.
//
// The record keeps its own handle on the process (a duplicate of the one it was given), so that
// the figures are those of that process even when its id has been reused, and the engine's
// metrics object for it.
//
// Threading: made and read on the main thread; the queries ask the system and may be called on
// any one thread at a time.
#ifndef SRC_BROWSER_PROCESS_METRIC_H_
#define SRC_BROWSER_PROCESS_METRIC_H_

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/process_metrics.h"
#include "src/startup/process_handle.h"

namespace brindlex {

// Bytes.
struct ProcessMemoryFigures {
  uint64_t working_set = 0;
  uint64_t peak_working_set = 0;
  uint64_t private_bytes = 0;

  bool operator==(const ProcessMemoryFigures&) const = default;
};

enum class ProcessIntegrityLevel : int32_t {
  kUndetermined = 0,
  kUntrusted = 1,
  kLow = 2,
  kMedium = 3,
  kHigh = 4,
};

// The level of a mandatory-label RID: below 0x1000 untrusted, then low, medium and high by steps
// of 0x1000; the system level (0x4000) and above are undetermined, not high.
ProcessIntegrityLevel IntegrityLevelFromRid(uint32_t rid);

// True for the sandboxed levels, untrusted and low.
bool ProcessIsSandboxedFlag(ProcessIntegrityLevel level);

class ProcessMetric {
 public:
  // `process_type` is the engine's process type number; `process` is duplicated, not taken.
  ProcessMetric(int32_t process_type,
                const ProcessHandle& process,
                std::unique_ptr<base::ProcessMetrics> metrics,
                std::string service_name,
                std::string name);
  ProcessMetric(const ProcessMetric&) = delete;
  ProcessMetric& operator=(const ProcessMetric&) = delete;
  ~ProcessMetric();

  int32_t process_type() const { return process_type_; }
  const ProcessHandle& process() const { return process_; }
  base::ProcessMetrics* metrics() const { return metrics_.get(); }
  const std::string& service_name() const { return service_name_; }
  const std::string& name() const { return name_; }

  // All zero when the system cannot tell (the process is gone).
  ProcessMemoryFigures ProcessMemoryInfo() const;
  // Undetermined when the process's token cannot be read.
  ProcessIntegrityLevel ProcessIntegrityLevelQuery() const;

 private:
  const int32_t process_type_;
  const ProcessHandle process_;
  const std::unique_ptr<base::ProcessMetrics> metrics_;
  const std::string service_name_;
  const std::string name_;
};

}  // namespace brindlex

#endif  // SRC_BROWSER_PROCESS_METRIC_H_
