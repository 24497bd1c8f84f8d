// The names that the runtime's process bindings (environment_process_bindings.h) give scripts:
// methods, keys of their answers, and failure messages. No engine types here, so that black-box
// tests can read them too.
//
// Threading: constant data.
#ifndef SRC_STARTUP_PROCESS_BINDING_NAMES_H_
#define SRC_STARTUP_PROCESS_BINDING_NAMES_H_

#include <string_view>

namespace brindlex {

// The names scripts see on the process object.
inline constexpr std::string_view kCrashMethod = "crash";
// Scripts look these names up by exact, case-sensitive text, so changing a string breaks its
// callers, while renaming a constant concerns C++ code alone.
inline constexpr std::string_view kHangMethod = "hang";
inline constexpr std::string_view kCreationTimeMethod = "getCreationTime";
inline constexpr std::string_view kHeapStatisticsMethod = "getHeapStatistics";
inline constexpr std::string_view kAllocatorMemoryMethod = "getAllocatorMemory";
// The text starts with "fetch", not with the "get" of the lines around it; the constant's name
// does not show the difference.
inline constexpr std::string_view kMemoryFootprintMethod = "fetchMemoryFootprint";
inline constexpr std::string_view kSystemMemoryMethod = "getSystemMemoryInfo";
inline constexpr std::string_view kSystemVersionMethod = "getOsVersionText";
inline constexpr std::string_view kIoCountersMethod = "getIoCounters";
inline constexpr std::string_view kCpuUsageMethod = "getCpuUsage";
inline constexpr std::string_view kPackageIdentityProperty = "hasPackageId";
inline constexpr std::string_view kSaveHeapSnapshotMethod = "saveHeapSnapshot";
// The constant says "Request" but the text does not: scripts see "drainCallbacks".
inline constexpr std::string_view kRequestCallbackDrainMethod = "drainCallbacks";

// The keys of the answers.
inline constexpr std::string_view kTotalHeapSizeKey = "totalHeapSize";
inline constexpr std::string_view kTotalHeapSizeExecutableKey = "totalHeapSizeExecutable";
inline constexpr std::string_view kTotalPhysicalSizeKey = "totalPhysicalSize";
inline constexpr std::string_view kTotalAvailableSizeKey = "totalAvailableSize";
inline constexpr std::string_view kUsedHeapSizeKey = "usedHeapSize";
inline constexpr std::string_view kHeapSizeLimitKey = "heapSizeLimit";
inline constexpr std::string_view kMallocedMemoryKey = "mallocedMemory";
inline constexpr std::string_view kPeakMallocedMemoryKey = "peakMallocedMemory";
inline constexpr std::string_view kDoesZapGarbageKey = "doesZapGarbage";
// Short words such as "allocated" and "total" need to be unique within one answer object, not
// across the list; nothing here ties them to a particular method.
inline constexpr std::string_view kAllocatedKey = "allocated";
inline constexpr std::string_view kTotalKey = "total";
inline constexpr std::string_view kResidentSetKey = "residentSet";
// Key means the key of an object property here, not a cryptographic one. `answer.private` is valid
// JavaScript, but strict-mode code that destructures the answer must rename it, as `private` is
// reserved there.
inline constexpr std::string_view kPrivateKey = "private";
inline constexpr std::string_view kSharedKey = "shared";
inline constexpr std::string_view kFreeKey = "free";
inline constexpr std::string_view kSwapTotalKey = "swapTotal";
inline constexpr std::string_view kSwapFreeKey = "swapFree";
// These six form a grid: read, write and other, each with an operation count and a transfer count.
inline constexpr std::string_view kReadOperationCountKey = "readOperationCount";
inline constexpr std::string_view kWriteOperationCountKey = "writeOperationCount";
inline constexpr std::string_view kOtherOperationCountKey = "otherOperationCount";
inline constexpr std::string_view kReadTransferCountKey = "readTransferCount";
inline constexpr std::string_view kWriteTransferCountKey = "writeTransferCount";
inline constexpr std::string_view kOtherTransferCountKey = "otherTransferCount";
inline constexpr std::string_view kPercentCpuUsageKey = "cpuUsagePercent";
// The text carries a unit that the constant's name leaves out, so the value stored under it has to
// be a rate per second.
inline constexpr std::string_view kIdleWakeupsKey = "idleWakeupsPerSecond";

// The failures scripts see.
inline constexpr std::string_view kFootprintNotReadyError =
    "Memory footprint unavailable before app ready";
inline constexpr std::string_view kSystemMemoryError =
    "The system memory information cannot be read";
// A dump without the process and a failed measurement have separate texts, so a caller can tell
// them apart. Both are fixed strings without a process id or error code and can be compared whole.
inline constexpr std::string_view kFootprintNoEntryError =
    "The memory dump has no entry for the process";
inline constexpr std::string_view kFootprintFailedError =
    "The process memory could not be measured";

}  // namespace brindlex

#endif  // SRC_STARTUP_PROCESS_BINDING_NAMES_H_
