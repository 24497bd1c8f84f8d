// ScriptTracingController: the engine platform's tracing controller, which hands the engine's and
// the script runtime's trace events to the web engine's trace log (engine/base/trace_log.h).
//
// Category flags are the trace log's. An event keeps at most the log's number of arguments, each
// with its name and value (a convertable argument as its trace-format text); a complete event is
// recorded as a begin and, when the engine gives its duration, an end on the same thread. The
// trace-state observer registry is shared by the whole process: the engine's observers (the
// isolate's and the script runtime's) are told when tracing starts and stops; it listens to the
// trace log from its first use, and an observer added while tracing is on is told at once.
//
// Ownership: owned by the script engine environment, which outlives the platform that uses it.
// Threading: every method may be called on any thread; the registry is guarded by its lock, and
// observers are called under it.
#ifndef SRC_STARTUP_SCRIPT_TRACING_CONTROLLER_H_
#define SRC_STARTUP_SCRIPT_TRACING_CONTROLLER_H_

#include <v8-platform.h>

#include <cstdint>
#include <memory>

namespace brindlex {

class ScriptTracingController : public v8::TracingController {
 public:
  ScriptTracingController();
  ScriptTracingController(const ScriptTracingController&) = delete;
  ScriptTracingController& operator=(const ScriptTracingController&) = delete;
  ~ScriptTracingController() override;

  // v8::TracingController:
  const uint8_t* GetCategoryGroupEnabled(const char* name) override;
  uint64_t AddTraceEvent(char phase,
                         const uint8_t* category_enabled_flag,
                         const char* name,
                         const char* scope,
                         uint64_t id,
                         uint64_t bind_id,
                         int32_t num_args,
                         const char** arg_names,
                         const uint8_t* arg_types,
                         const uint64_t* arg_values,
                         std::unique_ptr<v8::ConvertableToTraceFormat>* arg_convertables,
                         unsigned int flags) override;
  uint64_t AddTraceEventWithTimestamp(
      char phase,
      const uint8_t* category_enabled_flag,
      const char* name,
      const char* scope,
      uint64_t id,
      uint64_t bind_id,
      int32_t num_args,
      const char** arg_names,
      const uint8_t* arg_types,
      const uint64_t* arg_values,
      std::unique_ptr<v8::ConvertableToTraceFormat>* arg_convertables,
      unsigned int flags,
      int64_t timestamp) override;
  void UpdateTraceEventDuration(const uint8_t* category_enabled_flag,
                                const char* name,
                                uint64_t handle) override;
  // The observer is told at once when tracing is on already.
  void AddTraceStateObserver(TraceStateObserver* observer) override;
  void RemoveTraceStateObserver(TraceStateObserver* observer) override;
};

}  // namespace brindlex

#endif  // SRC_STARTUP_SCRIPT_TRACING_CONTROLLER_H_
