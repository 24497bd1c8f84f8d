/*
 * Answers two questions about a process, its memory use and its integrity level, by asking the
 * system afresh on each call. Nothing is cached, so two calls may differ. A failed query yields a
 * neutral value, zero figures or kUndetermined, instead of an error.
 */
#include "src/browser/process_metric.h"

#include <utility>
#include <vector>

#include "winsys/process/process_memory.h"
#include "winsys/process/process_token.h"

namespace brindlex {

// The first bound above `rid` decides, so the tests must stay in ascending order. A value between
// two levels falls to the lower one: 0x2100 is not below 0x2000 but is below 0x3000, giving
// kMedium.
ProcessIntegrityLevel IntegrityLevelFromRid(uint32_t rid) {
  if (rid < winsys::kLowRid)
    return ProcessIntegrityLevel::kUntrusted;
  if (rid < winsys::kMediumRid)
    return ProcessIntegrityLevel::kLow;
  if (rid < winsys::kHighRid)
    return ProcessIntegrityLevel::kMedium;
  if (rid < winsys::kSystemRid)
    return ProcessIntegrityLevel::kHigh;
  return ProcessIntegrityLevel::kUndetermined;
}

// False for kUndetermined too, so a false answer does not prove that the level was read.
bool ProcessIsSandboxedFlag(ProcessIntegrityLevel level) {
  return level == ProcessIntegrityLevel::kUntrusted || level == ProcessIntegrityLevel::kLow;
}

ProcessMetric::ProcessMetric(int32_t process_type,
                             const ProcessHandle& process,
                             std::unique_ptr<base::ProcessMetrics> metrics,
                             std::string service_name,
                             std::string name)
    : process_type_(process_type),
      process_(process.Duplicate()),
      metrics_(std::move(metrics)),
      service_name_(std::move(service_name)),
      name_(std::move(name)) {}

ProcessMetric::~ProcessMetric() = default;

ProcessMemoryFigures ProcessMetric::ProcessMemoryInfo() const {
  winsys::ProcessMemoryCountersEx counters;
  if (!process_.IsValid() ||
      !winsys::GetProcessMemoryInfo(process_.pid(), &counters, sizeof(counters))) {
    return ProcessMemoryFigures();
  }
  return ProcessMemoryFigures{counters.working_set_size, counters.peak_working_set_size,
                              counters.private_usage};
}

ProcessIntegrityLevel ProcessMetric::ProcessIntegrityLevelQuery() const {
  uint32_t error = 0;
  winsys::ProcessToken token;
  if (!process_.IsValid() || !winsys::OpenProcessToken(process_.pid(), &token, &error))
    return ProcessIntegrityLevel::kUndetermined;
  // The first call only learns the size; anything but "buffer too small" means no answer.
  uint32_t size = 0;
  if (winsys::GetTokenInformation(token, winsys::kTokenIntegrityLevel, nullptr, 0, &size, &error) ||
      error != winsys::kErrorInsufficientBuffer) {
    return ProcessIntegrityLevel::kUndetermined;
  }
  // Aligned for the label record that the answer starts with.
  std::vector<uint64_t> buffer((size + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
  // The buffer is counted in 8-byte words, rounded up: a size of 28 gives (28 + 7) / 8 = 4 words,
  // and 32 bytes are offered.
  if (!winsys::GetTokenInformation(token, winsys::kTokenIntegrityLevel, buffer.data(),
                                   static_cast<uint32_t>(buffer.size() * sizeof(uint64_t)), &size,
                                   &error)) {
    return ProcessIntegrityLevel::kUndetermined;
  }
  const auto* label = reinterpret_cast<const winsys::TokenMandatoryLabel*>(buffer.data());
  // The SID's last sub-authority holds the integrity RID. `label->sid` points into `buffer`, which
  // must therefore outlive this read.
  return IntegrityLevelFromRid(winsys::LastSubAuthority(*label->sid));
}

}  // namespace brindlex
