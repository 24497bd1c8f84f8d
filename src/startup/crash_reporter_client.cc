/*
 * Answers the crash kit's questions through one process-wide object and a set of free functions.
 * CrashClientInit() registers the object with the kit; the object's overrides then forward to the
 * free functions, which draw on constants, the path service and the stored extras. The setters and
 * getters work on that same object, so script's settings and the kit's annotations share one
 * state.
 */
#include "src/startup/crash_reporter_client.h"
#include "engine/content/content_switches.h"

#include <memory>
#include <mutex>

#include "engine/base/environment.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"
#include "src/common/process_switches.h"
#include "src/startup/runtime_version.h"

namespace brindlex {

namespace {

// Compile-time length checks: an edit that adds or drops a character, such as a ninth one in
// "Brindlex", stops the build. An edit of equal length passes.
static_assert(kCrashProductName.size() == 8);
static_assert(kCrashDumpsDirectoryVariable.size() == 22);

// The web engine's process types whose crashes are reported besides the runtime's: the plug-in
// host (the first type of the engine's table of child mains) and its broker.
constexpr std::string_view kPluginProcessType = "plugin";
constexpr std::string_view kPluginBrokerProcessType = "broker";

// Reads the variable and, when it holds a directory, makes that the crash-dumps directory.
void ApplyDumpDirectoryOverride() {
  std::string directory;
  // An unset variable and an empty one are treated alike: the path key keeps the answer it already
  // had.
  if (!base::Environment::Create()->GetVar(kCrashDumpsDirectoryVariable, &directory) ||
      directory.empty()) {
    return;
  }
  // Made when missing, as every overridden directory of the path service is.
  if (!base::PathService::Override(kPathKeyCrashDumps, base::FilePath::FromUTF8Unsafe(directory))) {
    LOG(WARNING) << kCrashDumpsDirectoryVariable << " names no usable directory";
  }
}

}  // namespace

CrashKeyClientState::CrashKeyClientState() = default;
CrashKeyClientState::~CrashKeyClientState() = default;

void CrashKeyClientState::SetExtras(const Extras& extras) {
  // The assignment replaces the whole map: extras {a: 1} followed by {b: 2} leave b alone.
  if (&extras != &extras_)
    extras_ = extras;
}

void CrashKeyClientState::GetProductInfo(const base::FilePath& executable_path,
                                         std::u16string* product_name,
                                         std::u16string* version) {
  CrashClientProductInfo(executable_path, product_name, version);
}

bool CrashKeyClientState::GetDumpLocation(base::FilePath* path) {
  return CrashClientDumpLocation(path);
}

void CrashKeyClientState::GetAnnotations(std::map<std::string, std::string>* annotations) {
  CrashClientAnnotations(annotations);
}

bool CrashKeyClientState::ReportsProcessType(std::string_view process_type) {
  return CrashClientReportsProcessType(process_type);
}

CrashKeyClientState* CrashClientGet() {
  // C++ initialises a function-local static once, even when several threads make the first call
  // together. The pointer is never deleted, so the client stays valid while static objects are
  // destroyed at exit.
  static CrashKeyClientState* const client = new CrashKeyClientState;
  return client;
}

void CrashClientInit() {
  crash_kit::SetCrashReporterClient(CrashClientGet());
  // The client looks the path key up on each request, so an override applied after registration
  // still takes effect.
  ApplyDumpDirectoryOverride();
}

void CrashClientSetText(std::string text) {
  CrashClientGet()->set_upload_text(std::move(text));
}

void CrashClientSetFirstFlag(uint8_t value) {
  CrashClientGet()->set_first_flag(value);
}

void CrashClientSetSecondFlag(uint8_t value) {
  CrashClientGet()->set_second_flag(value);
}

void CrashClientSetNumber(uint8_t value) {
  // The value lands in the third flag, which CrashClientGetThirdFlag() reads back; it is kept as
  // given, not reduced to 0 or 1.
  CrashClientGet()->set_third_flag(value);
}

void CrashClientSetExtras(const std::map<std::string, std::string>& extras) {
  CrashClientGet()->SetExtras(extras);
}

uint8_t CrashClientGetFirstFlag() {
  return CrashClientGet()->first_flag();
}

bool CrashClientGetFirstFlagNegated() {
  // True for 0 alone: 1 and 2 both give false. The field starts at 0, so the answer is true until
  // a non-zero value is set.
  return CrashClientGet()->first_flag() == 0;
}

uint8_t CrashClientGetSecondFlag() {
  return CrashClientGet()->second_flag();
}

uint8_t CrashClientGetThirdFlag() {
  return CrashClientGet()->third_flag();
}

std::string CrashClientGetText() {
  // Returns a copy, so a later CrashClientSetText() does not change a string the caller holds.
  return CrashClientGet()->upload_text();
}

void CrashClientProductInfo(const base::FilePath& executable_path,
                            std::u16string* product_name,
                            std::u16string* version) {
  (void)executable_path;  // Every executable of the application reports as the runtime.
  *product_name = base::UTF8ToUTF16(kCrashProductName);
  *version = base::UTF8ToUTF16(RuntimeVersion());
}

bool CrashClientDumpLocation(base::FilePath* path) {
  // Looked up into a local first, so `path` keeps the caller's value whatever a failed lookup
  // leaves in its output.
  base::FilePath location;
  if (!base::PathService::Get(kPathKeyCrashDumps, &location))
    return false;
  *path = location;
  return true;
}

void CrashClientAnnotations(std::map<std::string, std::string>* annotations) {
  // Entries the caller already has stay unless a key matches. An extra {"prod": "x"} is copied
  // here and then replaced by "Brindlex" below.
  for (const auto& [key, value] : CrashClientGet()->extras())
    (*annotations)[key] = value;
  (*annotations)[std::string(kProductAnnotation)] = std::string(kCrashProductName);
  (*annotations)[std::string(kVersionAnnotation)] = std::string(RuntimeVersion());
}

bool CrashClientReportsProcessType(std::string_view process_type) {
  // Whole strings are compared, case included: "node" reports, "Node" and "node2" do not. A new
  // kind of child process reports only once it is listed here.
  return process_type == content::switches::kRendererProcess ||
         process_type == content::switches::kGpuProcess ||
         process_type == content::switches::kUtilityProcess || process_type == kPluginProcessType ||
         process_type == kPluginBrokerProcessType || process_type == kNodeCrashProcessType;
}

}  // namespace brindlex
