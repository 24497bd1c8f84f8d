// The process's trace log: trace events recorded per thread into bounded rings while tracing is
// on, for the categories its configuration enables, and written out in the trace-event JSON
// format that trace viewers open:
//
//   {"traceEvents": [{"name", "cat", "ph", "ts", "dur"?, "pid", "tid", "args"}, …],
//    "displayTimeUnit": "ms"}
//
// ("ph" is "X" for a complete event with its duration, "B"/"E" for a begin and an end, "i" for an
// instant, "M" for the thread-name metadata; "ts" and "dur" in microseconds of the monotonic
// clock.) Code records through the macros of trace_event.h, which ask the log once per call site
// for a category's enabled flag and do nothing else while it is off.
//
// Categories: every name a call site has asked about is known (KnownCategories()). A filter is a
// comma-separated list of patterns: a name, which may hold '*' wildcards, includes the categories
// it matches; "-name" excludes them. Without any including pattern every category is included.
// Categories that begin with "disabled-by-default-" are included only by a pattern that names
// them (a pattern that begins with that prefix).
//
// Each thread that records gets a ring of kThreadRingCapacity events; with the record-until-full
// mode a full ring keeps its events and drops new ones, with record-continuously it drops its
// oldest.
//
// Threading: every method may be called on any thread; the configuration and the rings are
// guarded by locks, the enabled flags are atomics. Observers are called on the thread that
// enables or disables tracing, without the log's locks held.
#ifndef ENGINE_BASE_TRACE_LOG_H_
#define ENGINE_BASE_TRACE_LOG_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/values.h"

namespace base::trace_event {

inline constexpr std::string_view kDisabledByDefaultPrefix = "disabled-by-default-";
inline constexpr size_t kThreadRingCapacity = 100000;
// The most arguments one event carries.
inline constexpr size_t kMaxEventArguments = 2;

enum class RecordMode { kRecordUntilFull, kRecordContinuously };

// What to record: a parsed filter and a record mode.
class TraceConfig {
 public:
  // Everything but the disabled-by-default categories, until full.
  TraceConfig();
  ~TraceConfig();
  TraceConfig(const TraceConfig&);
  TraceConfig& operator=(const TraceConfig&);

  // From a filter (above) and an options text: a comma-separated list of "record-until-full",
  // "record-continuously", "trace-to-console", "enable-systrace", "enable-argument-filter" (the
  // last three change nothing here). Nothing, and `error` says why, when either does not parse:
  // an empty pattern, a lone "-", white space or a quote inside a pattern, or an unknown option.
  static std::optional<TraceConfig> FromFilterAndOptions(std::string_view filter,
                                                         std::string_view options,
                                                         std::string* error);
  // From a dictionary: "included_categories" and "excluded_categories" (lists of patterns) and
  // "record_mode" (one of the two mode words). Nothing, with `error`, for a key of the wrong type
  // or a pattern or mode that does not parse.
  static std::optional<TraceConfig> FromDict(const Value::Dict& dict, std::string* error);

  bool IsCategoryEnabled(std::string_view category) const;
  RecordMode record_mode() const { return record_mode_; }

 private:
  std::vector<std::string> included_;
  std::vector<std::string> excluded_;
  RecordMode record_mode_ = RecordMode::kRecordUntilFull;
};

// One argument of an event.
struct TraceArgument {
  const char* name = nullptr;
  enum class Type { kNone, kInt, kDouble, kString } type = Type::kNone;
  int64_t int_value = 0;
  double double_value = 0;
  std::string string_value;
};

struct TraceEvent {
  char phase = 'X';
  const char* category = "";
  std::string name;
  int64_t timestamp_us = 0;
  int64_t duration_us = -1;
  int64_t thread_id = 0;
  TraceArgument arguments[kMaxEventArguments];
};

class TraceLog {
 public:
  // Told when tracing starts or stops.
  class EnabledStateObserver {
   public:
    virtual ~EnabledStateObserver() = default;
    virtual void OnTraceLogEnabled() = 0;
    virtual void OnTraceLogDisabled() = 0;
  };

  static TraceLog* GetInstance();

  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // The flag of `category`, non-zero while tracing records it; the pointer stays valid for the
  // process's life. Makes the category known.
  const uint8_t* GetCategoryEnabledFlag(const char* category);
  // The name of the category whose flag that is ("" for a flag the log did not hand out); the
  // text lives as long as the process.
  const char* GetCategoryName(const uint8_t* flag) const;

  // Starts recording with `config`, dropping what an earlier recording left. False, nothing
  // changed, while recording already.
  bool SetEnabled(const TraceConfig& config);
  // Stops recording; the events stay until the next SetEnabled() or TakeEventsAsJson().
  void SetDisabled();
  bool IsEnabled() const;

  void AddTraceEvent(TraceEvent event);
  // Now on the monotonic clock, in microseconds, as events are stamped.
  static int64_t NowMicros();

  // The recorded events as the JSON text above; the rings are emptied.
  std::string TakeEventsAsJson();

  // How full the fullest ring is (0 to 1), and about how many events are held.
  float BufferUsage() const;
  size_t ApproximateEventCount() const;

  std::set<std::string> KnownCategories() const;

  void AddEnabledStateObserver(EnabledStateObserver* observer);
  void RemoveEnabledStateObserver(EnabledStateObserver* observer);

 private:
  struct Category;
  class ThreadRing;

  TraceLog();
  ~TraceLog();

  ThreadRing* CurrentThreadRing();
  void UpdateCategoryFlags();

  mutable std::mutex lock_;
  std::optional<TraceConfig> config_;  // Guarded by lock_; set while recording.
  // Never shrinks or moves: flags are handed out by address.
  std::vector<std::unique_ptr<Category>> categories_;      // Guarded by lock_.
  std::vector<std::shared_ptr<ThreadRing>> rings_;         // Guarded by lock_.
  std::vector<EnabledStateObserver*> observers_;           // Guarded by lock_.
  RecordMode record_mode_ = RecordMode::kRecordUntilFull;  // Guarded by lock_.
};

}  // namespace base::trace_event

#endif  // ENGINE_BASE_TRACE_LOG_H_
