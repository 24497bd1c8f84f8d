/*
 * Collects trace events from many threads and hands them out as JSON. A config decides which
 * categories are on; the log copies that decision into one flag per category, which call sites
 * read without a lock. Each recording thread appends to a ring of its own, created at its first
 * event and shared with the log. The log's lock_ guards the config, categories, observers and the
 * list of rings, while each ring has a lock for its events. Where both are held, lock_ is taken
 * first. Disabling keeps the recorded events; taking them as JSON or enabling again empties the
 * rings.
 */
#include "engine/base/trace_log.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "engine/base/json_writer.h"
#include "engine/base/pattern.h"
#include "engine/base/platform_thread.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"
#include "engine/base/time.h"

#include <unistd.h>

namespace base::trace_event {

namespace {

constexpr std::string_view kRecordUntilFull = "record-until-full";
constexpr std::string_view kRecordContinuously = "record-continuously";
// Accepted in an option string without any effect, where an unknown word is an error.
constexpr std::string_view kIgnoredOptions[] = {"trace-to-console", "enable-systrace",
                                                "enable-argument-filter"};

// A pattern is a category name with optional '*' wildcards: printable ASCII without white space,
// quotes, commas or a leading '-'.
bool IsValidPattern(std::string_view pattern) {
  // A leading '-' marks an exclusion in a filter string, so it cannot also begin a name.
  if (pattern.empty() || pattern.front() == '-')
    return false;
  return std::all_of(pattern.begin(), pattern.end(), [](char c) {
    // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below the
    // space, as positive ones above 0x7f.
    return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != ',';
  });
}

// Leaves the mode untouched for an unknown word, so the caller can go on to try other options.
bool ParseMode(std::string_view word, RecordMode* mode) {
  if (word == kRecordUntilFull) {
    *mode = RecordMode::kRecordUntilFull;
    return true;
  }
  if (word == kRecordContinuously) {
    *mode = RecordMode::kRecordContinuously;
    return true;
  }
  return false;
}

// A missing key is fine and adds nothing. On a bad entry the ones before it are already in the
// output, so the caller has to discard the config, as FromDict() does.
bool ReadPatternList(const Value::Dict& dict,
                     std::string_view key,
                     std::vector<std::string>* out,
                     std::string* error) {
  const Value* value = dict.Find(key);
  if (!value)
    return true;
  if (!value->is_list()) {
    *error = std::string(key) + " must be a list of category patterns";
    return false;
  }
  for (const Value& entry : value->GetList()) {
    if (!entry.is_string() || !IsValidPattern(entry.GetString())) {
      *error = std::string(key) + " holds an entry that is no category pattern";
      return false;
    }
    out->push_back(entry.GetString());
  }
  return true;
}

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view category) {
  return std::any_of(patterns.begin(), patterns.end(), [category](const std::string& pattern) {
    return MatchPattern(category, pattern);
  });
}

}  // namespace

TraceConfig::TraceConfig() = default;
TraceConfig::~TraceConfig() = default;
TraceConfig::TraceConfig(const TraceConfig&) = default;
TraceConfig& TraceConfig::operator=(const TraceConfig&) = default;

// Parses a filter such as "net,-ipc*", which includes "net" and excludes "ipc*". A blank filter
// leaves both lists empty. The error text names the offending part only, as a phrase for the
// caller to build on.
std::optional<TraceConfig> TraceConfig::FromFilterAndOptions(std::string_view filter,
                                                             std::string_view options,
                                                             std::string* error) {
  TraceConfig config;
  if (!TrimWhitespaceASCII(filter, TRIM_ALL).empty()) {
    // Empty pieces are kept so that "a,,b" is reported as an error; the outer check has already
    // let a wholly blank filter through.
    for (std::string_view pattern :
         SplitStringPiece(filter, ",", TRIM_WHITESPACE, SPLIT_WANT_ALL)) {
      const bool excluded = !pattern.empty() && pattern.front() == '-';
      const std::string_view name = excluded ? pattern.substr(1) : pattern;
      if (!IsValidPattern(name)) {
        *error = pattern.empty() ? "an empty category pattern"
                                 : "the category pattern \"" + std::string(pattern) + "\"";
        return std::nullopt;
      }
      (excluded ? config.excluded_ : config.included_).emplace_back(name);
    }
  }
  // Empty pieces are skipped here, unlike in the filter. If several record modes are given, the
  // last one wins.
  for (std::string_view option :
       SplitStringPiece(options, ",", TRIM_WHITESPACE, SPLIT_WANT_NONEMPTY)) {
    if (ParseMode(option, &config.record_mode_) ||
        std::find(std::begin(kIgnoredOptions), std::end(kIgnoredOptions), option) !=
            std::end(kIgnoredOptions)) {
      continue;
    }
    *error = "the trace option \"" + std::string(option) + "\"";
    return std::nullopt;
  }
  return config;
}

// The counterpart of FromFilterAndOptions() for structured input. Patterns carry no '-' here,
// since exclusions have a list of their own, and keys other than these three are not looked at.
std::optional<TraceConfig> TraceConfig::FromDict(const Value::Dict& dict, std::string* error) {
  TraceConfig config;
  if (!ReadPatternList(dict, "included_categories", &config.included_, error) ||
      !ReadPatternList(dict, "excluded_categories", &config.excluded_, error)) {
    return std::nullopt;
  }
  if (const Value* mode = dict.Find("record_mode")) {
    if (!mode->is_string() || !ParseMode(mode->GetString(), &config.record_mode_)) {
      *error = "record_mode must be \"record-until-full\" or \"record-continuously\"";
      return std::nullopt;
    }
  }
  return config;
}

// Exclusion beats inclusion. A category with the disabled-by-default prefix must be asked for by a
// pattern that itself starts with that prefix, so neither an empty list nor a plain "*" turns it
// on. For other categories, an empty inclusion list means all that are not excluded.
bool TraceConfig::IsCategoryEnabled(std::string_view category) const {
  if (MatchesAny(excluded_, category))
    return false;
  if (StartsWith(category, kDisabledByDefaultPrefix)) {
    return std::any_of(included_.begin(), included_.end(), [category](const std::string& pattern) {
      return StartsWith(pattern, kDisabledByDefaultPrefix) && MatchPattern(category, pattern);
    });
  }
  return included_.empty() || MatchesAny(included_, category);
}

// Held by pointer in the log's list, so that a flag's address stays valid at the call sites while
// the list grows.
struct TraceLog::Category {
  std::string name;
  std::atomic<uint8_t> enabled{0};
};

// One thread's events. The thread appends; the log reads when it writes the trace.
class TraceLog::ThreadRing {
 public:
  ThreadRing(int64_t thread_id, std::string thread_name)
      : thread_id_(thread_id), thread_name_(std::move(thread_name)) {}

  // A full ring either refuses the new event or gives up its oldest one, depending on the mode.
  // The mode is passed in so that the ring need not take the log's lock.
  void Add(TraceEvent event, RecordMode mode) {
    std::lock_guard<std::mutex> guard(lock_);
    if (events_.size() == kThreadRingCapacity) {
      if (mode == RecordMode::kRecordUntilFull)
        return;
      events_.pop_front();
    }
    events_.push_back(std::move(event));
  }

  // Moves the events out under the lock and leaves the ring empty, so the caller can walk them
  // while the thread goes on recording.
  std::deque<TraceEvent> Take() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(events_, {});
  }

  size_t size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return events_.size();
  }

  int64_t thread_id() const { return thread_id_; }
  const std::string& thread_name() const { return thread_name_; }

 private:
  const int64_t thread_id_;
  const std::string thread_name_;
  mutable std::mutex lock_;
  std::deque<TraceEvent> events_;
};

TraceLog* TraceLog::GetInstance() {
  // Never destroyed: threads may record while the process ends.
  static TraceLog* log = new TraceLog;
  return log;
}

TraceLog::TraceLog() = default;
TraceLog::~TraceLog() = default;

// Finds a category by its text, not its pointer, so call sites that spell the same name share one
// flag. A new category gets its state from the current config, so one first reached during a
// recording is on at once if the config allows it.
const uint8_t* TraceLog::GetCategoryEnabledFlag(const char* category) {
  std::lock_guard<std::mutex> guard(lock_);
  for (const std::unique_ptr<Category>& known : categories_) {
    if (known->name == category)
      return reinterpret_cast<const uint8_t*>(&known->enabled);
  }
  auto made = std::make_unique<Category>();
  made->name = category;
  made->enabled = config_ && config_->IsCategoryEnabled(made->name);
  categories_.push_back(std::move(made));
  return reinterpret_cast<const uint8_t*>(&categories_.back()->enabled);
}

// Compares flag addresses, not values. A pointer that belongs to no category yields an empty name.
const char* TraceLog::GetCategoryName(const uint8_t* flag) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const std::unique_ptr<Category>& category : categories_) {
    if (reinterpret_cast<const uint8_t*>(&category->enabled) == flag)
      return category->name.c_str();
  }
  return "";
}

// Returns false and changes nothing if a recording is already running; its config is not replaced.
bool TraceLog::SetEnabled(const TraceConfig& config) {
  std::vector<EnabledStateObserver*> observers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (config_)
      return false;
    config_ = config;
    record_mode_ = config.record_mode();
    // The result is dropped on purpose: events left from an earlier recording must not show up in
    // the new one.
    for (const std::shared_ptr<ThreadRing>& ring : rings_)
      ring->Take();
    UpdateCategoryFlags();
    observers = observers_;
  }
  // Observers are called from a copy and without lock_, which is not recursive: a callback that
  // asks IsEnabled() would otherwise deadlock.
  for (EnabledStateObserver* observer : observers)
    observer->OnTraceLogEnabled();
  return true;
}

// Does nothing, and tells no observer, when no recording is running. The recorded events stay in
// their rings for TakeEventsAsJson().
void TraceLog::SetDisabled() {
  std::vector<EnabledStateObserver*> observers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!config_)
      return;
    config_.reset();
    UpdateCategoryFlags();
    observers = observers_;
  }
  for (EnabledStateObserver* observer : observers)
    observer->OnTraceLogDisabled();
}

bool TraceLog::IsEnabled() const {
  std::lock_guard<std::mutex> guard(lock_);
  return config_.has_value();
}

// Under lock_.
void TraceLog::UpdateCategoryFlags() {
  // Without a config every flag becomes 0.
  for (const std::unique_ptr<Category>& category : categories_)
    category->enabled = config_ && config_->IsCategoryEnabled(category->name);
}

TraceLog::ThreadRing* TraceLog::CurrentThreadRing() {
  // The log holds a reference too, so a thread's events outlive the thread.
  thread_local std::shared_ptr<ThreadRing> ring;
  if (!ring) {
    // The thread's name is read once, here; a later change of name does not reach the trace.
    ring = std::make_shared<ThreadRing>(PlatformThread::CurrentId(), PlatformThread::GetName());
    std::lock_guard<std::mutex> guard(lock_);
    rings_.push_back(ring);
  }
  return ring.get();
}

// Checks only that a recording is running; whether the category is on is for the caller to test.
// Any thread id already in the event is overwritten.
void TraceLog::AddTraceEvent(TraceEvent event) {
  RecordMode mode;
  {
    // Released before CurrentThreadRing(), which takes the same lock when it registers a new ring.
    std::lock_guard<std::mutex> guard(lock_);
    if (!config_)
      return;
    mode = record_mode_;
  }
  ThreadRing* ring = CurrentThreadRing();
  event.thread_id = ring->thread_id();
  ring->Add(std::move(event), mode);
}

int64_t TraceLog::NowMicros() {
  // Subtracting the null time, whose count is 0, turns the monotonic reading into a plain number
  // of microseconds.
  return (TimeTicks::Now() - TimeTicks()).InMicroseconds();
}

namespace {

Value ArgumentValue(const TraceArgument& argument) {
  switch (argument.type) {
    case TraceArgument::Type::kInt:
      // Numbers are written as doubles, so integers beyond 2^53 in magnitude may be rounded.
      return Value(static_cast<double>(argument.int_value));
    case TraceArgument::Type::kDouble:
      return Value(argument.double_value);
    case TraceArgument::Type::kString:
      return Value(argument.string_value);
    case TraceArgument::Type::kNone:
      break;
  }
  return Value();
}

// Builds one entry in the Trace Event Format. Only complete events ('X') carry a duration, held at
// 0 or above, so -5 is written as 0. Instant events ('i') get the scope "t", which ties them to
// their thread. "args" is present even when there are no arguments.
Value::Dict EventToDict(const TraceEvent& event, int pid) {
  Value::Dict dict;
  dict.Set("name", event.name);
  dict.Set("cat", event.category);
  dict.Set("ph", std::string(1, event.phase));
  dict.Set("ts", static_cast<double>(event.timestamp_us));
  if (event.phase == 'X')
    dict.Set("dur", static_cast<double>(std::max<int64_t>(event.duration_us, 0)));
  if (event.phase == 'i')
    dict.Set("s", "t");
  dict.Set("pid", pid);
  dict.Set("tid", static_cast<double>(event.thread_id));
  Value::Dict arguments;
  for (const TraceArgument& argument : event.arguments) {
    if (argument.name && argument.type != TraceArgument::Type::kNone)
      arguments.Set(argument.name, ArgumentValue(argument));
  }
  dict.Set("args", std::move(arguments));
  return dict;
}

}  // namespace

// Empties the rings as it reads, so a second call returns only what was recorded in between.
// Events are grouped by thread and not sorted by time across threads.
std::string TraceLog::TakeEventsAsJson() {
  std::vector<std::shared_ptr<ThreadRing>> rings;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Copying the shared pointers keeps the rings alive while lock_ is free for recording threads
    // during the slow conversion.
    rings = rings_;
  }
  const int pid = static_cast<int>(::getpid());
  Value::List events;
  for (const std::shared_ptr<ThreadRing>& ring : rings) {
    std::deque<TraceEvent> taken = ring->Take();
    if (taken.empty())
      continue;
    if (!ring->thread_name().empty()) {
      // A metadata event ('M') gives viewers the name for this thread id. It is written only for
      // threads that have both events and a name.
      TraceEvent name_event;
      name_event.phase = 'M';
      name_event.category = "__metadata";
      name_event.name = "thread_name";
      name_event.thread_id = ring->thread_id();
      Value::Dict metadata = EventToDict(name_event, pid);
      Value::Dict arguments;
      arguments.Set("name", ring->thread_name());
      // Replaces the empty "args" that EventToDict() put there.
      metadata.Set("args", std::move(arguments));
      events.Append(Value(std::move(metadata)));
    }
    for (const TraceEvent& event : taken)
      events.Append(Value(EventToDict(event, pid)));
  }
  Value::Dict trace;
  trace.Set("traceEvents", std::move(events));
  trace.Set("displayTimeUnit", "ms");
  std::string json;
  JSONWriter::Write(Value(std::move(trace)), &json);
  return json;
}

// Reports the fullest ring, not an average, because each ring fills up by itself: with one ring
// full and another empty the result is 1.0.
float TraceLog::BufferUsage() const {
  std::lock_guard<std::mutex> guard(lock_);
  size_t fullest = 0;
  for (const std::shared_ptr<ThreadRing>& ring : rings_)
    fullest = std::max(fullest, ring->size());
  return static_cast<float>(fullest) / static_cast<float>(kThreadRingCapacity);
}

// Approximate because the rings are locked one after another, and threads may add events to those
// already counted.
size_t TraceLog::ApproximateEventCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  size_t count = 0;
  for (const std::shared_ptr<ThreadRing>& ring : rings_)
    count += ring->size();
  return count;
}

// Lists every category a flag has been requested for, whether it is on or off, in sorted order.
std::set<std::string> TraceLog::KnownCategories() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::set<std::string> names;
  for (const std::unique_ptr<Category>& category : categories_)
    names.insert(category->name);
  return names;
}

// The observer is not owned and is not told about a recording already running. One added twice is
// called twice.
void TraceLog::AddEnabledStateObserver(EnabledStateObserver* observer) {
  std::lock_guard<std::mutex> guard(lock_);
  observers_.push_back(observer);
}

void TraceLog::RemoveEnabledStateObserver(EnabledStateObserver* observer) {
  std::lock_guard<std::mutex> guard(lock_);
  // Removes every entry for this observer, including duplicates, and does nothing if there is
  // none.
  std::erase(observers_, observer);
}

}  // namespace base::trace_event
