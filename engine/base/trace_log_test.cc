/*
 * Checks filter parsing and the process-wide trace log from the outside. The config tests parse a
 * filter or a dictionary and ask which categories it enables. The log tests run one cycle: enable,
 * record through the macros, disable, then take the JSON and read it back through JSONReader.
 * Taking the events also empties the rings, so a test has to query usage and counts before it
 * reads the events.
 */
#include "engine/base/trace_log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/json_reader.h"
#include "engine/base/trace_event.h"
#include "engine/base/values.h"

namespace base::trace_event {
namespace {

// Drops the error text, so a caller sees a parse failure only as an empty optional.
std::optional<TraceConfig> Parse(std::string_view filter, std::string_view options = "") {
  std::string error;
  return TraceConfig::FromFilterAndOptions(filter, options, &error);
}

TEST(TraceConfigTest, FiltersIncludeExcludeAndKeepDisabledByDefaultOut) {
  struct Case {
    const char* filter;
    const char* category;
    bool enabled;
  } cases[] = {
      {"", "toplevel", true},
      {"", "disabled-by-default-v8", false},
      {"ipc", "ipc", true},
      {"ipc", "toplevel", false},
      {"ip*", "ipc", true},
      {"-ipc", "ipc", false},
      {"-ipc", "toplevel", true},
      {"*,-toplevel", "toplevel", false},
      {"*", "disabled-by-default-v8", false},
      {"disabled-by-default-*", "disabled-by-default-v8", true},
  };
  // The pair "*" and "disabled-by-default-v8" is the subtle one: the wildcard matches the text,
  // yet the category stays off because the pattern itself lacks the prefix.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " / " + c.category);
    const std::optional<TraceConfig> config = Parse(c.filter);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->IsCategoryEnabled(c.category), c.enabled);
  }
  // "a,,b" and "," fail for their empty patterns, whereas the wholly empty filter in the table
  // above parses and includes everything outside the prefix.
  for (const char* bad : {"a,,b", "-", "a b", "\"ipc\"", ","}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Parse(bad));
  }
  EXPECT_EQ(Parse("*", "record-continuously")->record_mode(), RecordMode::kRecordContinuously);
  // The space after the comma is accepted here, while "a b" is rejected as a filter.
  EXPECT_TRUE(Parse("*", "enable-systrace, record-until-full"));
  EXPECT_FALSE(Parse("*", "record-sometimes"));
}

TEST(TraceConfigTest, DictionaryForm) {
  std::string error;
  Value::Dict dict;
  Value::List included;
  included.Append("ipc");
  dict.Set("included_categories", std::move(included));
  dict.Set("record_mode", "record-continuously");
  const std::optional<TraceConfig> config = TraceConfig::FromDict(dict, &error);
  ASSERT_TRUE(config);
  EXPECT_TRUE(config->IsCategoryEnabled("ipc"));
  EXPECT_FALSE(config->IsCategoryEnabled("toplevel"));
  // The included list is still valid at this point, so the failure comes from the integer stored
  // where a list is expected.
  dict.Set("excluded_categories", 3);
  EXPECT_FALSE(TraceConfig::FromDict(dict, &error));
}

// The log is process-wide: each test leaves it disabled and empty.
class TraceLogTest : public ::testing::Test {
 protected:
  // Disabling comes first so that nothing can be recorded after the rings are emptied. It also
  // runs after tests that have already disabled the log.
  void TearDown() override {
    TraceLog::GetInstance()->SetDisabled();
    TraceLog::GetInstance()->TakeEventsAsJson();
  }

  // Consumes the recorded events: a second call without new recording would find none.
  static Value::List Events() {
    std::optional<Value> trace = JSONReader::Read(TraceLog::GetInstance()->TakeEventsAsJson());
    EXPECT_TRUE(trace && trace->is_dict());
    const Value::List* events = trace->GetDict().FindList("traceEvents");
    EXPECT_TRUE(events);
    Value::List recorded;
    if (!events)
      return recorded;
    // Without the thread-name metadata.
    for (const Value& event : *events) {
      if (*event.GetDict().FindString("ph") != "M")
        recorded.Append(event.Clone());
    }
    return recorded;
  }
};

TEST_F(TraceLogTest, RecordsEnabledCategoriesPerThreadAsTraceEventJson) {
  TraceLog* log = TraceLog::GetInstance();
  TRACE_EVENT0("trace_log_test_on", "before");
  ASSERT_TRUE(log->SetEnabled(*Parse("trace_log_test_on")));
  // The refused filter would have enabled "trace_log_test_off" as well, so had it replaced the
  // first one, "skipped" would raise the event count to three.
  EXPECT_FALSE(log->SetEnabled(*Parse("")));
  { TRACE_EVENT1("trace_log_test_on", "scoped", "n", 7); }
  TRACE_EVENT_INSTANT1("trace_log_test_off", "skipped", "s", "x");
  // Joining before the log is disabled guarantees that the other thread's event is recorded, and
  // it lands in a second ring.
  std::thread([] { TRACE_EVENT_INSTANT1("trace_log_test_on", "other", "s", "y"); }).join();
  log->SetDisabled();
  TRACE_EVENT_INSTANT0("trace_log_test_on", "after");

  const Value::List events = Events();
  ASSERT_EQ(events.size(), 2u);
  const Value::Dict& scoped = events[0].GetDict();
  EXPECT_EQ(*scoped.FindString("name"), "scoped");
  EXPECT_EQ(*scoped.FindString("ph"), "X");
  EXPECT_TRUE(scoped.Find("dur"));
  EXPECT_EQ(scoped.FindDict("args")->FindDouble("n"), 7);
  const Value::Dict& other = events[1].GetDict();
  EXPECT_EQ(*other.FindString("ph"), "i");
  EXPECT_NE(*other.FindDouble("tid"), *scoped.FindDouble("tid"));
  // The category never recorded anything; its call site asking for the flag was enough to make it
  // known.
  EXPECT_TRUE(log->KnownCategories().count("trace_log_test_off"));
}

TEST_F(TraceLogTest, AFullRingKeepsItsEventsUntilFullOrDropsItsOldest) {
  TraceLog* log = TraceLog::GetInstance();
  for (const char* options : {"record-until-full", "record-continuously"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(log->SetEnabled(*Parse("trace_log_test_ring", options)));
    // Five events too many: `i` runs from 0 to 100004. Record-until-full keeps 0 to 99999, so the
    // first is 0; record-continuously drops 0 to 4, so the first is 5.
    for (size_t i = 0; i < kThreadRingCapacity + 5; ++i)
      TRACE_EVENT_INSTANT1("trace_log_test_ring", "e", "i", static_cast<int>(i));
    EXPECT_EQ(log->BufferUsage(), 1.0f);
    EXPECT_EQ(log->ApproximateEventCount(), kThreadRingCapacity);
    log->SetDisabled();
    const Value::List events = Events();
    // Must stop the test on a mismatch, because indexing an empty list below would fail a CHECK.
    ASSERT_EQ(events.size(), kThreadRingCapacity);
    const double first = *events[0].GetDict().FindDict("args")->FindDouble("i");
    EXPECT_EQ(first, std::string_view(options) == "record-until-full" ? 0 : 5);
  }
  EXPECT_EQ(log->ApproximateEventCount(), 0u);
}

}  // namespace
}  // namespace base::trace_event
