/*
 * Keeps named text values as annotations of the crash kit. The two start-up keys are single
 * objects made on first use. Application keys sit in two parallel deques, one of names and one of
 * annotations, where the same index means the same key: setting looks the name up, appends to both
 * when it is absent, then writes the value. Listing copies the set values into a map, which the
 * script binding turns into an object.
 */
#include "src/startup/crash_keys.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "engine/base/environment.h"
#include "engine/base/string_printf.h"
#include "engine/content/content_switches.h"
#include "engine/crash/crash_kit.h"
#include "src/common/process_switches.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/fuses.h"
#include "src/startup/script_method_binders.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {

namespace {

static_assert(kListCrashKeysMethod.size() == 13);
static_assert(kSetCrashKeyMethod.size() == 17);
static_assert(kClearCrashKeyMethod.size() == 20);
static_assert(kRuntimeWarningType.size() == 8);

using DynamicCrashKey = crash_kit::StringAnnotation<kDynamicCrashKeyValueCapacity>;

crash_kit::Annotation& ProcessTypeKey() {
  static crash_kit::StringAnnotation<kProcessTypeCrashKeyCapacity>* const key =
      new crash_kit::StringAnnotation<kProcessTypeCrashKeyCapacity>(kProcessTypeCrashKey);
  return *key;
}

crash_kit::Annotation& PlatformKey() {
  // The capacity is the length of the one value ever stored, 5 bytes for "win32".
  static crash_kit::StringAnnotation<kPlatformCrashKeyValue.size()>* const key =
      new crash_kit::StringAnnotation<kPlatformCrashKeyValue.size()>(kPlatformCrashKey);
  return *key;
}

// The kit keeps pointers to every name and annotation, so neither list may move an element once
// it is in: a deque only ever appends here. Both live until the process ends.
std::deque<std::string>& DynamicKeyNames() {
  static std::deque<std::string>* const names = new std::deque<std::string>;
  return *names;
}

std::deque<DynamicCrashKey>& DynamicKeys() {
  static std::deque<DynamicCrashKey>* const keys = new std::deque<DynamicCrashKey>;
  return *keys;
}

// The position of `name` in the lists, or their size when absent.
size_t FindDynamicKey(std::string_view name) {
  // A linear search for an exact match. The end iterator gives names.size(), which callers take as
  // absent.
  const std::deque<std::string>& names = DynamicKeyNames();
  return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

}  // namespace

void SetStartupCrashKeys(const base::CommandLine& command_line) {
  // Tested before the switch, so it wins: with the fuse on and the variable set, --type=renderer
  // still gives "node". With the fuse off the environment is not read.
  if (FuseAllowsRunAsNode() && base::Environment::Create()->HasVar(env_vars::kRunAsNode)) {
    ProcessTypeKey().Set(kNodeCrashProcessType);
    return;
  }
  const std::string type = command_line.GetSwitchValueASCII(content::switches::kProcessType);
  ProcessTypeKey().Set(type.empty() ? kBrowserCrashProcessType : std::string_view(type));
}

void SetPlatformCrashKey() {
  PlatformKey().Set(kPlatformCrashKeyValue);
}

std::string_view ProcessTypeCrashKeyValue() {
  return ProcessTypeKey().value();
}

std::string_view PlatformCrashKeyValue() {
  return PlatformKey().value();
}

void SetDynamicCrashKey(const std::string& name, const std::string& value) {
  // The limit itself is refused: 39 bytes pass, 40 do not. Returning here leaves both lists
  // untouched.
  if (name.size() >= kDynamicCrashKeyNameLimit) {
    EmitProcessWarningInCurrentEnvironment(
        base::StringPrintf(kCrashKeyNameTooLongFormat, name.c_str(), kDynamicCrashKeyNameLimit),
        std::string(kRuntimeWarningType));
    return;
  }
  std::deque<std::string>& names = DynamicKeyNames();
  std::deque<DynamicCrashKey>& keys = DynamicKeys();
  const size_t index = FindDynamicKey(name);
  if (index == names.size()) {
    names.push_back(name);
    // Takes the pointer from the stored copy, not from the parameter, whose text may be gone after
    // the call. Both appends belong together, or the indexes would no longer match.
    keys.emplace_back(names.back().c_str());
  }
  keys[index].Set(value);
}

void ClearDynamicCrashKey(const std::string& name) {
  const size_t index = FindDynamicKey(name);
  // An unknown name gives the list size and fails this test, so clearing never makes a key.
  if (index < DynamicKeys().size())
    DynamicKeys()[index].Clear();
}

void GetDynamicCrashKeys(std::map<std::string, std::string>* keys) {
  const std::deque<std::string>& names = DynamicKeyNames();
  const std::deque<DynamicCrashKey>& values = DynamicKeys();
  for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
    // A cleared key keeps its place in the lists and is skipped here. emplace leaves an entry the
    // caller already has under that name.
    if (values[i].is_set())
      keys->emplace(names[i], std::string(values[i].value()));
  }
}

v8::Local<v8::Value> CrashKeysToScriptObject(v8::Isolate* isolate) {
  std::map<std::string, std::string> keys;
  GetDynamicCrashKeys(&keys);
  return StringMapToScriptObject(isolate, keys);
}

bool BindCrashKeyMethods(const v8_helpers::Dictionary& target) {
  // Stops at the first failure; methods bound before it stay on the target.
  return SetScriptMethodSecond(target, kListCrashKeysMethod, &CrashKeysToScriptObject) &&
         SetScriptMethodThird(target, kSetCrashKeyMethod, &SetDynamicCrashKey) &&
         SetScriptMethodFourth(target, kClearCrashKeyMethod, &ClearDynamicCrashKey);
}

}  // namespace brindlex
