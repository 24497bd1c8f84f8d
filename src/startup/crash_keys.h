// The runtime's crash keys: named text values that travel with every crash report.
//
// Start-up keys, set in every process: the process type (kProcessTypeCrashKey, at most 16
// bytes: "node" in the plain script runtime, "browser" in the main process, otherwise the
// process-type switch) and the platform (kPlatformCrashKey, always "win32").
//
// Dynamic keys are the application's: SetDynamicCrashKey() makes a key on first use and sets its
// value (cut to kDynamicCrashKeyValueCapacity bytes); names of kDynamicCrashKeyNameLimit bytes or
// more are refused with a process warning. A key, once made, stays for the process's life (the
// crash-reporting kit holds pointers to its name and value); clearing only empties its value, and
// keys with an empty value are left out of reports and of GetDynamicCrashKeys().
//
// Threading: the lists are made once, thread-safely; setting, clearing and reading run on one
// thread at a time, the thread that runs the application's script.
#ifndef SRC_STARTUP_CRASH_KEYS_H_
#define SRC_STARTUP_CRASH_KEYS_H_

#include <v8.h>

#include <map>
#include <string>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/v8/dictionary.h"
#include "src/startup/crash_key_names.h"

namespace brindlex {

void SetStartupCrashKeys(const base::CommandLine& command_line);
void SetPlatformCrashKey();

// The current values of the start-up keys ("" before they are set).
std::string_view ProcessTypeCrashKeyValue();
std::string_view PlatformCrashKeyValue();

void SetDynamicCrashKey(const std::string& name, const std::string& value);
void ClearDynamicCrashKey(const std::string& name);
// Adds every dynamic key with a non-empty value that `keys` does not hold yet.
void GetDynamicCrashKeys(std::map<std::string, std::string>* keys);
// A script object with one string property per dynamic key that has a value.
v8::Local<v8::Value> CrashKeysToScriptObject(v8::Isolate* isolate);

// Binds CrashKeysToScriptObject, SetDynamicCrashKey and ClearDynamicCrashKey on `target` under
// kListCrashKeysMethod, kSetCrashKeyMethod and kClearCrashKeyMethod. False when a set failed.
// On the isolate's thread, in an entered context.
bool BindCrashKeyMethods(const v8_helpers::Dictionary& target);

}  // namespace brindlex

#endif  // SRC_STARTUP_CRASH_KEYS_H_
