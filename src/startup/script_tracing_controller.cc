#include "src/startup/script_tracing_controller.h"

#include <unordered_set>

#include "engine/base/lock.h"

namespace brindlex {

namespace {

// Process-wide: the engine registers its observers with whichever controller its platform has,
// and the trace log's state is the process's.
class TraceStateObserverRegistry {
 public:
  static TraceStateObserverRegistry& Get() {
    // Made on first use, thread-safely; never destroyed, since observers may leave late.
    static TraceStateObserverRegistry* registry = new TraceStateObserverRegistry();
    return *registry;
  }

  void Add(v8::TracingController::TraceStateObserver* observer) {
    base::AutoLock hold(lock_);
    observers_.insert(observer);
    if (enabled_)
      observer->OnTraceEnabled();
  }

  void Remove(v8::TracingController::TraceStateObserver* observer) {
    base::AutoLock hold(lock_);
    observers_.erase(observer);
  }

  void SetEnabled(bool enabled) {
    base::AutoLock hold(lock_);
    enabled_ = enabled;
    for (v8::TracingController::TraceStateObserver* observer : observers_) {
      if (enabled)
        observer->OnTraceEnabled();
      else
        observer->OnTraceDisabled();
    }
  }

 private:
  TraceStateObserverRegistry() = default;

  base::Lock lock_;
  std::unordered_set<v8::TracingController::TraceStateObserver*> observers_;
  bool enabled_ = false;
};

}  // namespace

ScriptTracingController::ScriptTracingController() = default;
ScriptTracingController::~ScriptTracingController() = default;

void ScriptTracingController::AddTraceStateObserver(TraceStateObserver* observer) {
  TraceStateObserverRegistry::Get().Add(observer);
}

void ScriptTracingController::RemoveTraceStateObserver(TraceStateObserver* observer) {
  TraceStateObserverRegistry::Get().Remove(observer);
}

// static
void ScriptTracingController::OnTraceLogEnabled() {
  TraceStateObserverRegistry::Get().SetEnabled(true);
}

// static
void ScriptTracingController::OnTraceLogDisabled() {
  TraceStateObserverRegistry::Get().SetEnabled(false);
}

}  // namespace brindlex
