// Recording trace events into the process's trace log (trace_log.h).
//
//   TRACE_EVENT0("ipc", "RendererToMain.Message");              // a complete event: this scope
//   TRACE_EVENT1("toplevel", "RunTask", "src", location_text);
//   TRACE_EVENT_BEGIN0("node", "RunLoopOnce"); … TRACE_EVENT_END0("node", "RunLoopOnce");
//   TRACE_EVENT_INSTANT0("startup", "Ready");
//
// Category and event names are string literals (the log keeps the category's pointer). Each call
// site asks the log for its category's flag once; while the category is off a call costs one
// atomic load. Argument values are integers, floating-point numbers or texts.
//
// Threading: any thread.
#ifndef ENGINE_BASE_TRACE_EVENT_H_
#define ENGINE_BASE_TRACE_EVENT_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/trace_log.h"

namespace base::trace_event::internal {

inline bool IsEnabled(const uint8_t* flag) {
  return reinterpret_cast<const std::atomic<uint8_t>*>(flag)->load(std::memory_order_relaxed);
}

// A C string argument; a null one (a location without a function name) is empty.
inline std::string TextArgument(const char* text) {
  return text ? std::string(text) : std::string();
}

template <typename T>
void SetArgument(TraceArgument* argument, const char* name, T&& value) {
  argument->name = name;
  using V = std::decay_t<T>;
  if constexpr (std::is_integral_v<V>) {
    argument->type = TraceArgument::Type::kInt;
    argument->int_value = static_cast<int64_t>(value);
  } else if constexpr (std::is_floating_point_v<V>) {
    argument->type = TraceArgument::Type::kDouble;
    argument->double_value = static_cast<double>(value);
  } else if constexpr (std::is_pointer_v<V>) {
    argument->type = TraceArgument::Type::kString;
    argument->string_value = TextArgument(value);
  } else {
    argument->type = TraceArgument::Type::kString;
    argument->string_value = std::string(std::string_view(value));
  }
}

inline TraceEvent MakeEvent(char phase, const char* category, const char* name) {
  TraceEvent event;
  event.phase = phase;
  event.category = category;
  event.name = name;
  event.timestamp_us = TraceLog::NowMicros();
  return event;
}

// Sets the (name, value) pairs of `args` (none, one or two) as the event's arguments.
template <typename... Args>
void SetArguments(TraceEvent* event, Args&&... args) {
  static_assert(sizeof...(Args) % 2 == 0 && sizeof...(Args) <= 2 * kMaxEventArguments);
  if constexpr (sizeof...(Args) >= 2) {
    auto pairs = std::forward_as_tuple(std::forward<Args>(args)...);
    SetArgument(&event->arguments[0], std::get<0>(pairs), std::get<1>(pairs));
    if constexpr (sizeof...(Args) == 4)
      SetArgument(&event->arguments[1], std::get<2>(pairs), std::get<3>(pairs));
  }
}

template <typename... Args>
void AddEvent(char phase, const char* category, const char* name, Args&&... args) {
  TraceEvent event = MakeEvent(phase, category, name);
  SetArguments(&event, std::forward<Args>(args)...);
  TraceLog::GetInstance()->AddTraceEvent(std::move(event));
}

// A complete event covering the scope it lives in, recorded when the scope ends. Does nothing
// when its category was off at the start.
class ScopedTraceEvent {
 public:
  template <typename... Args>
  ScopedTraceEvent(const uint8_t* flag, const char* category, const char* name, Args&&... args) {
    if (!IsEnabled(flag))
      return;
    active_ = true;
    event_ = MakeEvent('X', category, name);
    SetArguments(&event_, std::forward<Args>(args)...);
  }
  ScopedTraceEvent(const ScopedTraceEvent&) = delete;
  ScopedTraceEvent& operator=(const ScopedTraceEvent&) = delete;
  ~ScopedTraceEvent() {
    if (!active_)
      return;
    event_.duration_us = TraceLog::NowMicros() - event_.timestamp_us;
    TraceLog::GetInstance()->AddTraceEvent(std::move(event_));
  }

 private:
  bool active_ = false;
  TraceEvent event_;
};

}  // namespace base::trace_event::internal

#define BRINDLEX_TRACE_CONCAT_INNER(a, b) a##b
#define BRINDLEX_TRACE_CONCAT(a, b) BRINDLEX_TRACE_CONCAT_INNER(a, b)

// The call site's category flag, asked for once.
#define TRACE_EVENT_CATEGORY_FLAG(category)                                             \
  ([]() -> const uint8_t* {                                                             \
    static const uint8_t* const flag =                                                  \
        ::base::trace_event::TraceLog::GetInstance()->GetCategoryEnabledFlag(category); \
    return flag;                                                                        \
  }())

#define TRACE_EVENT_CATEGORY_ENABLED(category) \
  ::base::trace_event::internal::IsEnabled(TRACE_EVENT_CATEGORY_FLAG(category))

#define TRACE_EVENT_SCOPED(category, name, ...)                                       \
  ::base::trace_event::internal::ScopedTraceEvent BRINDLEX_TRACE_CONCAT(              \
      brindlex_trace_scope_, __LINE__)(TRACE_EVENT_CATEGORY_FLAG(category), category, \
                                       name __VA_OPT__(, ) __VA_ARGS__)

#define TRACE_EVENT0(category, name) TRACE_EVENT_SCOPED(category, name)
#define TRACE_EVENT1(category, name, arg_name, arg) \
  TRACE_EVENT_SCOPED(category, name, arg_name, arg)
#define TRACE_EVENT2(category, name, name1, arg1, name2, arg2) \
  TRACE_EVENT_SCOPED(category, name, name1, arg1, name2, arg2)

#define TRACE_EVENT_WITH_PHASE(phase, category, name, ...)                                       \
  do {                                                                                           \
    if (TRACE_EVENT_CATEGORY_ENABLED(category))                                                  \
      ::base::trace_event::internal::AddEvent(phase, category, name __VA_OPT__(, ) __VA_ARGS__); \
  } while (false)

#define TRACE_EVENT_BEGIN0(category, name) TRACE_EVENT_WITH_PHASE('B', category, name)
#define TRACE_EVENT_END0(category, name) TRACE_EVENT_WITH_PHASE('E', category, name)
#define TRACE_EVENT_INSTANT0(category, name) TRACE_EVENT_WITH_PHASE('i', category, name)
#define TRACE_EVENT_INSTANT1(category, name, arg_name, arg) \
  TRACE_EVENT_WITH_PHASE('i', category, name, arg_name, arg)

#endif  // ENGINE_BASE_TRACE_EVENT_H_
