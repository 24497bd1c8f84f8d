// The script forms of the application object's process table: one record per process for
// getAppMetrics(), and the details of a child process that ended badly (docs/api/app.md).
//
// Threading: UI thread, in a handle scope with a context entered.
#ifndef SRC_API_APPLICATION_METRICS_H_
#define SRC_API_APPLICATION_METRICS_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>

#include "engine/content/browser_child_process_observer.h"
#include "engine/content/child_process_termination_info.h"
#include "src/browser/process_metric.h"

namespace brindlex {

// The processes of the application by child id: kMainProcessMetricId for the main process, the
// render process host's id for each renderer that is ready, the engine's child id for every
// other child process while it runs.
using ProcessMetricTable = std::map<int32_t, std::unique_ptr<ProcessMetric>>;
inline constexpr int32_t kMainProcessMetricId = -1;

// An array of one record per entry, in the table's (id) order: the main process first. Each
// record samples its process now (CPU usage since the previous sample of that entry).
v8::Local<v8::Array> ProcessMetricTableToScript(v8::Isolate* isolate,
                                                const ProcessMetricTable& table);

// The details of kChildProcessGoneEvent.
v8::Local<v8::Object> ChildProcessGoneDetails(v8::Isolate* isolate,
                                              const content::ChildProcessData& data,
                                              const content::ChildProcessTerminationInfo& info);

}  // namespace brindlex

#endif  // SRC_API_APPLICATION_METRICS_H_
