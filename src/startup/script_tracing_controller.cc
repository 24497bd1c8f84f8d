/*
 * Turns the script engine's trace events into records of the process's trace log. An event whose
 * category flag is on is rebuilt as a log event, with its raw argument words decoded by type, and
 * moved into the log. A complete event also leaves its name and category on a per-thread stack,
 * from which the later duration call builds the matching end. Separately, one registry listens to
 * the log and passes the start and stop of tracing on to the engine's observers.
 */
#include "src/startup/script_tracing_controller.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/lock.h"
#include "engine/base/trace_log.h"

namespace brindlex {

namespace {

using base::trace_event::TraceArgument;
using base::trace_event::TraceLog;

// Process-wide: the engine registers its observers with whichever controller its platform has,
// and the trace log's state is the process's.
class TraceStateObserverRegistry : public TraceLog::EnabledStateObserver {
 public:
  static TraceStateObserverRegistry& Get() {
    // Made on first use, thread-safely; never destroyed, since observers may leave late.
    static TraceStateObserverRegistry* registry = new TraceStateObserverRegistry();
    return *registry;
  }

  // The state is read under the lock that SetEnabled writes it under, so an observer joining
  // during a switch is told of it once, either here or in SetEnabled's loop. Adding the same
  // pointer twice keeps one entry, but while tracing is on the second call notifies it again.
  void Add(v8::TracingController::TraceStateObserver* observer) {
    base::AutoLock hold(lock_);
    observers_.insert(observer);
    if (enabled_)
      observer->OnTraceEnabled();
  }

  // Callbacks run under this lock, so none is in progress on another thread once this returns. An
  // unknown pointer is ignored.
  void Remove(v8::TracingController::TraceStateObserver* observer) {
    base::AutoLock hold(lock_);
    observers_.erase(observer);
  }

  // TraceLog::EnabledStateObserver:
  void OnTraceLogEnabled() override { SetEnabled(true); }
  void OnTraceLogDisabled() override { SetEnabled(false); }

  // An observer must not add or remove observers from inside its callback: that would need the
  // held lock again and would change the set being walked.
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
  // Starting from the log's present state lets Add notify observers that arrive after tracing
  // began; this initialiser overrides the member's default of false.
  TraceStateObserverRegistry() : enabled_(TraceLog::GetInstance()->IsEnabled()) {
    TraceLog::GetInstance()->AddEnabledStateObserver(this);
  }

  base::Lock lock_;
  std::unordered_set<v8::TracingController::TraceStateObserver*> observers_;
  bool enabled_ = false;
};

// The engine's argument types (its trace-event value types).
enum EngineValueType : uint8_t {
  kBool = 1,
  kUnsigned = 2,
  kInt = 3,
  kDouble = 4,
  kPointer = 5,
  kString = 6,
  kCopyString = 7,
  kConvertable = 8,
};

void ConvertArgument(const char* name,
                     uint8_t type,
                     uint64_t value,
                     std::unique_ptr<v8::ConvertableToTraceFormat>* convertable,
                     TraceArgument* out) {
  out->name = name;
  switch (type) {
    case kBool:
    case kUnsigned:
    case kInt:
    case kPointer:
      out->type = TraceArgument::Type::kInt;
      // One signed form serves four types: true becomes 1, and an unsigned value above the signed
      // 64-bit maximum comes out negative.
      out->int_value = static_cast<int64_t>(value);
      return;
    case kDouble: {
      double number;
      static_assert(sizeof(number) == sizeof(value));
      // The word holds the double's bits, so they are copied, not converted: 0x3FF0000000000000
      // becomes 1.0, where a cast would give about 4.6e18.
      std::memcpy(&number, &value, sizeof(number));
      out->type = TraceArgument::Type::kDouble;
      out->double_value = number;
      return;
    }
    case kString:
    case kCopyString:
      out->type = TraceArgument::Type::kString;
      // The word is the address of a terminated string, which must not be null. The assignment
      // copies the text, so both string types can be handled alike.
      out->string_value = reinterpret_cast<const char*>(value);
      return;
    case kConvertable:
      out->type = TraceArgument::Type::kString;
      if (convertable && *convertable)
        (*convertable)->AppendAsTraceFormat(&out->string_value);
      return;
    default:
      out->type = TraceArgument::Type::kNone;
  }
}

// The per-thread stack of names of the engine's complete events, which the log records as a
// begin at their start and an end when the engine gives their duration.
thread_local std::vector<std::pair<std::string, const char*>> t_open_events;

}  // namespace

ScriptTracingController::ScriptTracingController() = default;
ScriptTracingController::~ScriptTracingController() = default;

const uint8_t* ScriptTracingController::GetCategoryGroupEnabled(const char* name) {
  return TraceLog::GetInstance()->GetCategoryEnabledFlag(name);
}

uint64_t ScriptTracingController::AddTraceEvent(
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
    unsigned int flags) {
  return AddTraceEventWithTimestamp(phase, category_enabled_flag, name, scope, id, bind_id,
                                    num_args, arg_names, arg_types, arg_values, arg_convertables,
                                    flags, TraceLog::NowMicros());
}

uint64_t ScriptTracingController::AddTraceEventWithTimestamp(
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
    int64_t timestamp) {
  // The zero returned for a category that is off makes UpdateTraceEventDuration do nothing, so no
  // end is logged without its begin.
  if (!category_enabled_flag || !*category_enabled_flag)
    return 0;
  base::trace_event::TraceEvent event;
  // 'X' (complete) becomes 'B' (begin) and 'I' becomes 'i'; other phases pass unchanged.
  event.phase = phase == 'X' ? 'B' : phase == 'I' ? 'i' : phase;
  event.category = TraceLog::GetInstance()->GetCategoryName(category_enabled_flag);
  event.name = name ? name : "";
  event.timestamp_us = timestamp;
  const int32_t count =
      std::min<int32_t>(num_args, static_cast<int32_t>(base::trace_event::kMaxEventArguments));
  for (int32_t i = 0; i < count; ++i) {
    ConvertArgument(arg_names[i], arg_types[i], arg_values[i],
                    arg_convertables ? &arg_convertables[i] : nullptr, &event.arguments[i]);
  }
  // The name has to be copied here, before the event is moved into the log below.
  if (phase == 'X')
    t_open_events.emplace_back(event.name, event.category);
  TraceLog::GetInstance()->AddTraceEvent(std::move(event));
  // The handle is the stack's depth after the push, so it is never 0 for a complete event: an
  // outer event gets 1 and one nested in it gets 2.
  return phase == 'X' ? t_open_events.size() : 0;
}

// Ends the innermost open event of the calling thread. The handle is only tested for zero and the
// name comes from the stack, so complete events must be closed in reverse order, on the thread
// that opened them.
void ScriptTracingController::UpdateTraceEventDuration(const uint8_t* category_enabled_flag,
                                                       const char* name,
                                                       uint64_t handle) {
  if (handle == 0 || t_open_events.empty())
    return;
  base::trace_event::TraceEvent event;
  event.phase = 'E';
  std::tie(event.name, event.category) = std::move(t_open_events.back());
  t_open_events.pop_back();
  event.timestamp_us = TraceLog::NowMicros();
  TraceLog::GetInstance()->AddTraceEvent(std::move(event));
}

void ScriptTracingController::AddTraceStateObserver(TraceStateObserver* observer) {
  TraceStateObserverRegistry::Get().Add(observer);
}

void ScriptTracingController::RemoveTraceStateObserver(TraceStateObserver* observer) {
  TraceStateObserverRegistry::Get().Remove(observer);
}

}  // namespace brindlex
