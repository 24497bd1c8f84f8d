// A crash report: what the crash-reporting kit records of a process, and the one writer that puts
// it on disk. Both the report a process writes of itself on request (CrashKitDumpWithoutCrash)
// and the report the crash handler writes of a process that died of a signal go through
// WriteCrashReport(), so every report has the same documented format (docs/crash-reports.md):
// one JSON object with
//
//   "product", "version", "processType", "pid", "time" (milliseconds since 1970),
//   "annotations" (the crash keys that have a value), "extras" (the embedder's annotations),
//
// and, for a report of a crash,
//
//   "signal", "signalCode", "faultAddress", "threadId",
//   "registers" (name → "0x…" of the crashing thread, in the machine's order),
//   "stack" ({"start": "0x…", "size": n, "bytes": hex text} from the stack pointer upwards),
//   "modules" ([{"path", "start", "end", "offset"}] of every file mapped executable).
//
// Addresses are hexadecimal texts, since JSON numbers cannot hold 64 bits exactly.
//
// Threading: any thread; nothing here is shared.
#ifndef ENGINE_CRASH_CRASH_REPORT_H_
#define ENGINE_CRASH_CRASH_REPORT_H_

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/file_path.h"

namespace crash_kit {

// One file mapped into the crashed process with execute rights.
struct CrashModule {
  std::string path;
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t offset = 0;
};

// The machine state of a crash; absent in a report written on request.
struct CrashState {
  int signal_number = 0;
  int signal_code = 0;
  uint64_t fault_address = 0;
  pid_t thread_id = 0;
  std::vector<std::pair<std::string, uint64_t>> registers;
  uint64_t stack_start = 0;
  std::string stack_bytes;
  std::vector<CrashModule> modules;
};

struct CrashReport {
  std::string product;
  std::string version;
  std::string process_type;
  pid_t pid = 0;
  int64_t time_ms = 0;
  std::vector<std::pair<std::string, std::string>> annotations;
  std::map<std::string, std::string> extras;
  std::optional<CrashState> crash;
};

// The report as the JSON text of the format above.
std::string CrashReportToJson(const CrashReport& report);

// Writes the report as `file_name` into `directory` (made when missing), atomically. The file's
// path, or nothing when the directory cannot be made or the file cannot be written.
std::optional<base::FilePath> WriteCrashReport(const CrashReport& report,
                                               const base::FilePath& directory,
                                               std::string_view file_name);

// The files mapped executable, from the text of a /proc/<pid>/maps file; lines that do not parse
// are skipped.
std::vector<CrashModule> ModulesFromMaps(std::string_view maps);

// Milliseconds since 1970, now.
int64_t CrashReportTimeNow();

// The keys of a report.
inline constexpr std::string_view kReportProductKey = "product";
inline constexpr std::string_view kReportVersionKey = "version";
inline constexpr std::string_view kReportProcessTypeKey = "processType";
inline constexpr std::string_view kReportPidKey = "pid";
inline constexpr std::string_view kReportTimeKey = "time";
inline constexpr std::string_view kReportAnnotationsKey = "annotations";
inline constexpr std::string_view kReportExtrasKey = "extras";
inline constexpr std::string_view kReportSignalKey = "signal";
inline constexpr std::string_view kReportSignalCodeKey = "signalCode";
inline constexpr std::string_view kReportFaultAddressKey = "faultAddress";
inline constexpr std::string_view kReportThreadIdKey = "threadId";
inline constexpr std::string_view kReportRegistersKey = "registers";
inline constexpr std::string_view kReportStackKey = "stack";
inline constexpr std::string_view kReportStackStartKey = "start";
inline constexpr std::string_view kReportStackSizeKey = "size";
inline constexpr std::string_view kReportStackBytesKey = "bytes";
inline constexpr std::string_view kReportModulesKey = "modules";
inline constexpr std::string_view kReportModulePathKey = "path";
inline constexpr std::string_view kReportModuleStartKey = "start";
inline constexpr std::string_view kReportModuleEndKey = "end";
inline constexpr std::string_view kReportModuleOffsetKey = "offset";

}  // namespace crash_kit

#endif  // ENGINE_CRASH_CRASH_REPORT_H_
