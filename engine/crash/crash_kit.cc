/*
 * Keeps one mutex-guarded record per process: the live annotations, the embedder's client and the
 * decision whether this process reports. Annotations enter the list in their constructor and leave
 * it in their destructor. A report on request copies their values under the lock and asks the
 * client for the rest, while a crash signal visits the values in place. The signal path may not
 * wait, so it reads the decision from an atomic copy and only tries the lock.
 */
#include "engine/crash/crash_kit.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/base/base_paths.h"
#include "engine/base/command_line.h"
#include "engine/base/path_service.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/crash/crash_handler_client.h"
#include "engine/crash/crash_kit_internal.h"
#include "engine/crash/crash_report.h"
#include "engine/crash/testing/crash_kit_test_api.h"

namespace crash_kit {

namespace {

// `lock` guards every other field. It is not recursive, so the client's methods are called with it
// released: they may then use the kit themselves.
struct KitState {
  std::mutex lock;
  std::vector<const Annotation*> annotations;
  CrashReporterClient* client = nullptr;
  bool started = false;
  bool reporting = false;
  std::string process_type;
  int reports_written = 0;
};

// CrashKitIsReporting() for the signal handler, which may not take the lock.
std::atomic<bool> g_reporting_for_signal_handler{false};

// Made on first use, so annotations constructed during static initialization find it whatever the
// order of source files. The first call allocates; CrashKitStartClient makes it before the signal
// handler's flag can become true.
KitState& State() {
  // Never destroyed: annotations with static storage leave the list during exit.
  static KitState* state = new KitState;
  return *state;
}

void Register(const Annotation* annotation) {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.annotations.push_back(annotation);
}

void Unregister(const Annotation* annotation) {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  std::erase(state.annotations, annotation);
}

}  // namespace

Annotation::Annotation(const char* name, char* buffer, size_t capacity)
    : name_(name), buffer_(buffer), capacity_(capacity) {
  // From here other threads can see this object while the derived part is still under
  // construction; size_ is already 0, so they read none of the buffer.
  Register(this);
}

Annotation::~Annotation() {
  // Waits for the lock, so a thread walking the list is done with this object before it goes away.
  Unregister(this);
}

void Annotation::Set(std::string_view value) {
  // Cuts by bytes and adds no terminator: 20 bytes into a capacity of 16 keep the first 16, which
  // may split a UTF-8 character.
  size_ = std::min(value.size(), capacity_);
  // An empty view may have a null data pointer, which memcpy does not allow even for size 0.
  if (size_)
    std::memcpy(buffer_, value.data(), size_);
}

std::vector<std::pair<std::string, std::string>> AnnotationsWithValues() {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const Annotation* annotation : state.annotations) {
    if (annotation->is_set())
      entries.emplace_back(annotation->name(), std::string(annotation->value()));
  }
  return entries;
}

void SetCrashReporterClient(CrashReporterClient* client) {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.client = client;
}

CrashReporterClient* GetCrashReporterClient() {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.client;
}

void CrashKitSetUpProcess() {
  // The list exists from here on, so that annotations made on any thread find it.
  State();
}

void CrashKitStartClient(bool initial_client, std::string_view process_type) {
  CrashKitSetUpProcess();
  CrashReporterClient* client = GetCrashReporterClient();
  const bool reporting = client && (initial_client || client->ReportsProcessType(process_type));
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.started = true;
  state.reporting = reporting;
  state.process_type = std::string(process_type);
  // Set, like the process type, before the registration below installs the signal handlers, so a
  // crash right after that finds both.
  g_reporting_for_signal_handler = reporting;
  SetCrashHandlerProcessType(process_type);
  // A child finds the handler its parent started on its command line.
  if (initial_client || !reporting || !base::CommandLine::InitializedForCurrentProcess() ||
      !CrashHandlerSocketName().empty()) {
    return;
  }
  const base::CommandLine& command_line = *base::CommandLine::ForCurrentProcess();
  // A failed connection is not passed on: the process still counts as reporting and can dump on
  // request.
  if (command_line.HasSwitch(kCrashHandlerSocketSwitch))
    ConnectToCrashHandler(command_line.GetSwitchValueASCII(kCrashHandlerSocketSwitch));
}

bool CrashKitIsReporting() {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.started && state.reporting;
}

std::string CrashKitProcessType() {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.process_type;
}

std::optional<base::FilePath> CrashKitDumpWithoutCrash() {
  if (!CrashKitIsReporting())
    return std::nullopt;
  CrashReporterClient* client = GetCrashReporterClient();
  if (!client)
    return std::nullopt;
  base::FilePath directory;
  if (!client->GetDumpLocation(&directory))
    return std::nullopt;

  base::FilePath executable;
  base::PathService::Get(base::FILE_EXE, &executable);
  std::u16string product;
  std::u16string version;
  client->GetProductInfo(executable, &product, &version);
  CrashReport report;
  report.product = base::UTF16ToUTF8(product);
  report.version = base::UTF16ToUTF8(version);
  report.process_type = CrashKitProcessType();
  report.pid = getpid();
  report.time_ms = CrashReportTimeNow();
  report.annotations = AnnotationsWithValues();
  client->GetAnnotations(&report.extras);

  int number;
  {
    KitState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Counted under the lock so that concurrent dumps get different names: the third in process
    // 4200 is "4200-3.json". A failed write uses up its number too.
    number = ++state.reports_written;
  }
  return WriteCrashReport(report, directory,
                          base::NumberToString(static_cast<int>(getpid())) + "-" +
                              base::NumberToString(number) + ".json");
}

namespace internal {

bool IsReportingForSignalHandler() {
  return g_reporting_for_signal_handler.load(std::memory_order_relaxed);
}

bool VisitAnnotationsForSignalHandler(AnnotationVisitor visit, void* context) {
  KitState& state = State();
  // try_lock never waits, so a thread that faulted while holding the lock does not hang here.
  std::unique_lock<std::mutex> guard(state.lock, std::try_to_lock);
  // The caller carries on without annotations, so the crash is still reported.
  if (!guard.owns_lock())
    return false;
  for (const Annotation* annotation : state.annotations) {
    if (annotation->is_set())
      visit(annotation->name(), annotation->value(), context);
  }
  return true;
}

}  // namespace internal

namespace testing {

// Leaves the annotations, whose owners still unregister them, and the report count, so later file
// names do not repeat.
void ResetCrashKitForTesting() {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.client = nullptr;
  state.started = false;
  state.reporting = false;
  state.process_type.clear();
  g_reporting_for_signal_handler = false;
}

// An annotation that exists but is not set gives an empty string; nullopt means no annotation has
// the name.
std::optional<std::string> RegisteredAnnotationValue(std::string_view name) {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  for (const Annotation* annotation : state.annotations) {
    if (name == annotation->name())
      return std::string(annotation->value());
  }
  return std::nullopt;
}

size_t RegisteredAnnotationCount(std::string_view name) {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return static_cast<size_t>(
      std::count_if(state.annotations.begin(), state.annotations.end(),
                    [name](const Annotation* annotation) { return name == annotation->name(); }));
}

}  // namespace testing

}  // namespace crash_kit
