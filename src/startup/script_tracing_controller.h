// ScriptTracingController: the engine platform's tracing controller, which hands the engine's and
// the script runtime's trace events to the web engine's trace log.
//
// TODO: the web engine's trace log. Without it no category is enabled, so the engine records no
// events and nothing is forwarded. What the controller does keep is the trace-state observer
// registry, shared by the whole process: the engine's observers (the isolate's and the script
// runtime's) are told when tracing starts and stops. The trace log, once there, reports that with
// OnTraceLogEnabled() and OnTraceLogDisabled().
//
// Ownership: owned by the script engine environment, which outlives the platform that uses it.
// Threading: every method may be called on any thread; the registry is guarded by its lock, and
// observers are called under it.
#ifndef SRC_STARTUP_SCRIPT_TRACING_CONTROLLER_H_
#define SRC_STARTUP_SCRIPT_TRACING_CONTROLLER_H_

#include <v8-platform.h>

namespace brindlex {

class ScriptTracingController : public v8::TracingController {
 public:
  ScriptTracingController();
  ScriptTracingController(const ScriptTracingController&) = delete;
  ScriptTracingController& operator=(const ScriptTracingController&) = delete;
  ~ScriptTracingController() override;

  // v8::TracingController:
  // The observer is told at once when tracing is on already.
  void AddTraceStateObserver(TraceStateObserver* observer) override;
  void RemoveTraceStateObserver(TraceStateObserver* observer) override;

  // For the trace log: tracing started or stopped. Every registered observer is told.
  static void OnTraceLogEnabled();
  static void OnTraceLogDisabled();
};

}  // namespace brindlex

#endif  // SRC_STARTUP_SCRIPT_TRACING_CONTROLLER_H_
