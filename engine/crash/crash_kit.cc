#include "engine/crash/crash_kit.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/json_writer.h"
#include "engine/base/path_service.h"
#include "engine/base/string_number_conversions.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/values.h"
#include "engine/crash/testing/crash_kit_test_api.h"

namespace crash_kit {

namespace {

struct KitState {
  std::mutex lock;
  std::vector<const Annotation*> annotations;
  CrashReporterClient* client = nullptr;
  bool started = false;
  bool reporting = false;
  std::string process_type;
  int reports_written = 0;
};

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

base::Value::Dict ToDict(const std::vector<std::pair<std::string, std::string>>& entries) {
  base::Value::Dict dict;
  for (const auto& [name, value] : entries)
    dict.Set(name, value);
  return dict;
}

}  // namespace

Annotation::Annotation(const char* name, char* buffer, size_t capacity)
    : name_(name), buffer_(buffer), capacity_(capacity) {
  Register(this);
}

Annotation::~Annotation() {
  Unregister(this);
}

void Annotation::Set(std::string_view value) {
  size_ = std::min(value.size(), capacity_);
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
  if (!client->GetDumpLocation(&directory) || directory.empty() ||
      !base::CreateDirectory(directory)) {
    return std::nullopt;
  }

  base::FilePath executable;
  base::PathService::Get(base::FILE_EXE, &executable);
  std::u16string product;
  std::u16string version;
  client->GetProductInfo(executable, &product, &version);
  std::map<std::string, std::string> extras;
  client->GetAnnotations(&extras);

  base::Value::Dict report;
  report.Set(kReportProductKey, base::UTF16ToUTF8(product));
  report.Set(kReportVersionKey, base::UTF16ToUTF8(version));
  report.Set(kReportProcessTypeKey, CrashKitProcessType());
  report.Set(kReportAnnotationsKey, ToDict(AnnotationsWithValues()));
  report.Set(kReportExtrasKey, ToDict(std::vector<std::pair<std::string, std::string>>(
                                   extras.begin(), extras.end())));
  std::string json;
  if (!base::JSONWriter::WriteWithOptions(base::Value(std::move(report)),
                                          base::JSONWriter::OPTIONS_PRETTY_PRINT, &json)) {
    return std::nullopt;
  }

  int number;
  {
    KitState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    number = ++state.reports_written;
  }
  const base::FilePath file = directory.Append(base::NumberToString(static_cast<int>(getpid())) +
                                               "-" + base::NumberToString(number) + ".json");
  if (!base::WriteFileAtomically(file, json))
    return std::nullopt;
  return file;
}

namespace testing {

void ResetCrashKitForTesting() {
  KitState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.client = nullptr;
  state.started = false;
  state.reporting = false;
  state.process_type.clear();
}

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
