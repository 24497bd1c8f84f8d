// The engine's tracing controller: the process-wide door to the trace log (trace_log.h) for its
// embedder. It lists the categories the process knows, starts recording with a configuration,
// stops recording into a file endpoint, and reports how full the log's rings are.
//
// Threading: every method on the UI thread; completions run there too (a file endpoint's
// completion after the file was written on a background thread).
#ifndef ENGINE_CONTENT_TRACING_CONTROLLER_H_
#define ENGINE_CONTENT_TRACING_CONTROLLER_H_

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/trace_log.h"

namespace content {

class TracingController {
 public:
  // Where a stopped recording goes: a file, written off the UI thread. `written` is false when
  // the file (or a missing folder above it) could not be made or written.
  class TraceDataEndpoint {
   public:
    virtual ~TraceDataEndpoint() = default;
    virtual void ReceiveTraceData(std::string json) = 0;
  };
  static std::unique_ptr<TraceDataEndpoint> CreateFileEndpoint(
      const base::FilePath& path,
      base::OnceCallback<void(bool written)> done);

  static TracingController* GetInstance();

  TracingController(const TracingController&) = delete;
  TracingController& operator=(const TracingController&) = delete;

  // Answers the known category names, sorted, without duplicates.
  bool GetCategories(base::OnceCallback<void(const std::set<std::string>&)> callback);
  // Starts recording; `started` runs once it has. False, and nothing changes, while recording.
  bool StartTracing(const base::trace_event::TraceConfig& config, base::OnceClosure started);
  bool IsTracing() const;
  // Stops recording and hands the recorded trace to `endpoint`. False while not recording.
  bool StopTracing(std::unique_ptr<TraceDataEndpoint> endpoint);
  // The fill level of the fullest ring (0 to 1) and the approximate number of events held.
  bool GetTraceBufferUsage(base::OnceCallback<void(float, size_t)> callback);

 private:
  TracingController() = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_TRACING_CONTROLLER_H_
