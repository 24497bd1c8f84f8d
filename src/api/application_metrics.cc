/*
 * Builds the script objects that describe the application's processes: one record for each entry
 * of the metric table, and the details of a child process that has gone. Both follow the same
 * pattern of filling a ScriptDictionary key by key and returning its handle. Nested dictionaries
 * for CPU and memory are filled first and then stored in the record. The functions create handles
 * without a scope of their own, so the caller must have a handle scope open and, for the table, a
 * context entered.
 */
#include "src/api/application_metrics.h"

#include <algorithm>
#include <string>

#include "engine/base/sys_info.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/process_type.h"
#include "src/api/application_names.h"
#include "src/api/contents_names.h"
#include "src/bindings/script_dictionary.h"
#include "src/browser/application_record_converter.h"

namespace brindlex {

namespace {

// Rounds down to whole KiB: 1535 bytes give 1 and 1023 give 0. A double is used because a 32-bit
// integer could not hold the largest counts.
double KiB(uint64_t bytes) {
  return static_cast<double>(bytes >> 10);
}

// Milliseconds since the epoch; 0 when the system does not say when the process started.
double CreationTime(const base::ProcessMetrics* metrics) {
  // An entry without metrics also reports 0.
  if (!metrics)
    return 0;
  const base::Time time = metrics->GetCreationTime();
  return time.is_null() ? 0 : time.ToJsTime();
}

v8::Local<v8::Object> ProcessMetricToScript(v8::Isolate* isolate,
                                            ProcessMetric& entry,
                                            int processor_count) {
  ScriptDictionary record = ScriptDictionary::CreateEmpty(isolate);

  ScriptDictionary cpu = ScriptDictionary::CreateEmpty(isolate);
  const double usage = entry.metrics() ? entry.metrics()->GetPlatformIndependentCPUUsage() : 0;
  // Scales the usage to the whole machine: 200 on 8 processors is stored as 25.
  cpu.Set(kMetricCpuPercentKey, usage / processor_count);
  // The platform counts no idle wake-ups.
  cpu.Set(kMetricIdleWakeupsKey, 0);
  record.Set(kMetricCpuKey, cpu);

  record.Set(kMetricPidKey, static_cast<int32_t>(entry.process().pid()));
  record.Set(kProcessTypeKey,
             std::string(content::GetProcessTypeNameInEnglish(entry.process_type())));
  record.Set(kMetricCreationTimeKey, CreationTime(entry.metrics()));
  // Empty names add no key, so script can test for the property's presence.
  if (!entry.service_name().empty())
    record.Set(kServiceNameKey, entry.service_name());
  if (!entry.name().empty())
    record.Set(kProcessNameKey, entry.name());

  // One call supplies all three figures, so they belong to the same reading.
  const ProcessMemoryFigures figures = entry.ProcessMemoryInfo();
  ScriptDictionary memory = ScriptDictionary::CreateEmpty(isolate);
  memory.Set(kMetricWorkingSetKey, KiB(figures.working_set));
  memory.Set(kMetricPeakWorkingSetKey, KiB(figures.peak_working_set));
  memory.Set(kMetricPrivateBytesKey, KiB(figures.private_bytes));
  record.Set(kMetricMemoryKey, memory);

  // Queried once, so the level's text and the sandboxed flag cannot disagree.
  const ProcessIntegrityLevel level = entry.ProcessIntegrityLevelQuery();
  record.Set(kMetricIntegrityLevelKey, v8::Local<v8::Value>(EnumToScriptString4(isolate, level)));
  record.Set(kMetricSandboxedKey, ProcessIsSandboxedFlag(level));
  return record.GetHandle();
}

}  // namespace

v8::Local<v8::Array> ProcessMetricTableToScript(v8::Isolate* isolate,
                                                const ProcessMetricTable& table) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Used as a divisor for every record, hence at least 1.
  const int processor_count = std::max(1, base::SysInfo::NumberOfProcessors());
  // Created at the table's full size, so the array's length matches the table even when a record
  // is left out.
  v8::Local<v8::Array> records = v8::Array::New(isolate, static_cast<int>(table.size()));
  uint32_t index = 0;
  for (const auto& [id, entry] : table) {
    v8::Local<v8::Object> record = ProcessMetricToScript(isolate, *entry, processor_count);
    // A record that cannot be stored leaves a hole; the others keep their places.
    if (!record.IsEmpty())
      records->CreateDataProperty(context, index, record).Check();
    ++index;
  }
  return records;
}

v8::Local<v8::Object> ChildProcessGoneDetails(v8::Isolate* isolate,
                                              const content::ChildProcessData& data,
                                              const content::ChildProcessTerminationInfo& info) {
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate);
  details.Set(kProcessTypeKey,
              std::string(content::GetProcessTypeNameInEnglish(data.process_type)));
  details.Set(kGoneReasonKey,
              v8::Local<v8::Value>(StatusCodeToText(isolate, static_cast<int32_t>(info.status))));
  // Script sees a signed number, so a code with the top bit set is negative: 0xC0000005 shows as
  // -1073741819.
  details.Set(kGoneExitCodeKey, static_cast<int32_t>(info.exit_code));
  // Set even when empty, unlike in the metric records; the process name below is still left out
  // when empty.
  details.Set(kServiceNameKey, data.metrics_name);
  if (!data.name.empty())
    details.Set(kProcessNameKey, base::UTF16ToUTF8(data.name));
  return details.GetHandle();
}

}  // namespace brindlex
