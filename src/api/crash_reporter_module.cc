/*
 * Lets scripts configure and start crash reporting and read back the uploaded reports, through
 * plain functions placed on a built-in module's exports. Settings are kept in the crash-reporter
 * client, reached by the CrashClient functions; the only state here is the flag that start has
 * run. Start fills in the client before it starts reporting, and configures the handler last. The
 * upload switch goes straight to the client, so it also works before start, which then sets it
 * again from its own argument.
 */
#include "src/api/crash_reporter_module.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/path_service.h"
#include "engine/content/embedder_paths.h"
#include "engine/crash/crash_kit.h"
#include "engine/crash/crash_upload_list.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_date.h"
#include "src/bindings/script_list_converter.h"
#include "src/bindings/script_method.h"
#include "src/common/process_role.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/crash_handler_stand_in.h"
#include "src/startup/crash_keys.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/script_method_binders.h"

namespace brindlex {

namespace {

// The extras objects of start(): a plain object whose own properties are all strings.
struct CrashExtras {
  std::map<std::string, std::string> entries;
};

}  // namespace
}  // namespace brindlex

namespace v8_helpers {

// The specialisation has to be in the converter's own namespace and come before the method binding
// that uses it, hence the break in the brindlex namespace. Having its own type ties this
// conversion to the extras arguments rather than to every string map.
template <>
struct Converter<brindlex::CrashExtras> {
  static constexpr std::string_view kExpected = "an object whose values are strings";
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, brindlex::CrashExtras* out) {
    return brindlex::StringMapFromValue(isolate, value, &out->entries);
  }
};

}  // namespace v8_helpers

namespace brindlex {

namespace {

// One flag for the whole process; nothing here clears it.
bool g_crash_reporter_started = false;

void CrashReporterStart(const std::string& upload_url,
                        bool upload,
                        bool /*ignore_system_handler: no system handler on this platform*/,
                        bool rate_limit,
                        bool compress,
                        const CrashExtras& global_extras,
                        const CrashExtras& extras,
                        bool is_node_process) {
  // A repeated start returns silently, even with other arguments, and its extras do not become
  // crash keys.
  if (g_crash_reporter_started)
    return;
  g_crash_reporter_started = true;
  CrashClientInit();
  CrashClientSetText(upload_url);
  CrashClientSetFirstFlag(upload);
  CrashClientSetSecondFlag(rate_limit);
  CrashClientSetNumber(compress);
  CrashClientSetExtras(global_extras.entries);
  // A Node process is reported under a fixed type name instead of the one its role would give.
  const std::string process_type =
      is_node_process ? std::string(kNodeCrashProcessType) : GetProcessTypeText();
  // These become crash keys of this process, unlike the global extras above, which go to the
  // client. They are set before the client starts, so they are in place when reporting begins.
  for (const auto& [name, value] : extras.entries)
    SetDynamicCrashKey(name, value);
  crash_kit::CrashKitStartClient(/*initial_client=*/IsMainProcess(), process_type);
  // The handler with it, when start-up has not started it yet; every report from now on carries
  // the global extras, in the folder the application chose.
  if (IsMainProcess())
    StartCrashHandlerProcess();
  // Last, because it passes on the client settings made above and, in the main process, needs the
  // handler to be started. Other processes skip the start but still run this step.
  ConfigureCrashHandlerFromClient();
}

// Loads the list from the dump folder on each call and keeps its order; an empty list gives an
// empty array.
v8::Local<v8::Value> GetUploadedCrashReports(v8::Isolate* isolate) {
  base::FilePath dump_directory;
  CrashClientDumpLocation(&dump_directory);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<v8::Local<v8::Value>> reports;
  for (const crash_kit::UploadedCrashReport& entry :
       crash_kit::LoadCrashUploadList(dump_directory)) {
    v8::Local<v8::Object> report = v8::Object::New(isolate);
    if (report
            ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kUploadedReportDateKey),
                                 TimeToScriptDate(isolate, entry.upload_time))
            .IsNothing() ||
        report
            ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kUploadedReportIdKey),
                                 v8_helpers::StringToV8(isolate, entry.upload_id))
            .IsNothing()) {
      // One failed property gives up the whole list, so the script never gets a report with a
      // missing date or id.
      return v8::Local<v8::Value>();
    }
    reports.push_back(report);
  }
  return v8::Array::New(isolate, reports.data(), reports.size());
}

void SetUploadToServer(bool upload) {
  CrashClientSetFirstFlag(upload);
}

bool GetUploadToServer() {
  return CrashClientGetFirstFlag() != 0;
}

}  // namespace

void InitializeCrashReporterModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  // A setter of the script's on the prototype chain may refuse a function: its exception stays
  // pending and reaches the script that loads the module, and the other functions are left out.
  SetScriptMethod(target, kCrashReporterStartFunction, &CrashReporterStart) &&
      SetScriptMethodThird(target, kSetCrashKeyMethod, &SetDynamicCrashKey) &&
      SetScriptMethodFourth(target, kClearCrashKeyMethod, &ClearDynamicCrashKey) &&
      SetScriptMethodSecond(target, kListCrashKeysMethod, &CrashKeysToScriptObject) &&
      SetScriptMethodSecond(target, kUploadedReportsFunction, &GetUploadedCrashReports) &&
      SetScriptMethod(target, kSetUploadFunction, &SetUploadToServer) &&
      SetScriptMethod(target, kGetUploadFunction, &GetUploadToServer);
}

void RegisterCrashReporterModule() {
  ProvideBuiltinModule(kCrashReporterModuleName, &InitializeCrashReporterModule);
}

}  // namespace brindlex
