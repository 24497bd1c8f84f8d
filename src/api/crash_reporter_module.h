// The crash-reporter module of the main process (kCrashReporterModuleName): the script's door to
// crash reporting. Its exports are seven functions and nothing else (docs/api/crash-reporter.md):
//
//   const crash = process._linkedBinding('brindlex_crash_reporter');
//   crash.start(uploadUrl, upload, ignoreSystemHandler, rateLimit, compress,
//               globalExtras, extras, isNodeProcess);
//   crash.setCustomCrashKey('user', 'ada');  crash.listCrashKeys();
//   crash.getUploadedReports();  // [{date, id}], newest first
//
// start() configures the process's crash-reporter client once (later calls change nothing), sets
// a crash key per entry of `extras`, starts the main process's own reports and tells the crash
// handler the crash folder and the global extras that every report carries from then on.
//
// Threading: the main thread, with a context entered.
#ifndef SRC_API_CRASH_REPORTER_MODULE_H_
#define SRC_API_CRASH_REPORTER_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kCrashReporterStartFunction = "start";
inline constexpr std::string_view kUploadedReportsFunction = "getUploadedReports";
inline constexpr std::string_view kSetUploadFunction = "setUploadToServer";
inline constexpr std::string_view kGetUploadFunction = "getUploadToServer";
inline constexpr std::string_view kUploadedReportDateKey = "date";
inline constexpr std::string_view kUploadedReportIdKey = "id";
static_assert(kCrashReporterStartFunction.size() == 5 && kUploadedReportsFunction.size() == 18);
static_assert(kSetUploadFunction.size() == 17 && kGetUploadFunction.size() == 17);
static_assert(kUploadedReportDateKey.size() == 4 && kUploadedReportIdKey.size() == 2);

void InitializeCrashReporterModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterCrashReporterModule();

}  // namespace brindlex

#endif  // SRC_API_CRASH_REPORTER_MODULE_H_
