// The script utility module: engine-level helpers for the runtime's own script layer, registered
// as a built-in binding in every process.
//
//   const util = process._linkedBinding(kScriptUtilityModuleName);
//   util.setHiddenValue(object, 'key', value);   // invisible to scripts and enumeration
//   util.getHiddenValue(object, 'key');          // the value, or undefined
//
// Its functions, in the order they are defined:
//   getHiddenValue(object, key)       the value stored under the hidden key, or undefined
//   setHiddenValue(object, key, v)    stores v under the hidden key
//   deleteHiddenValue(object, key)    removes the value stored under the hidden key
//   getObjectHash(object)             the engine's identity hash of the object
//   takeHeapSnapshot()                a heap snapshot, kept by the engine's heap profiler
//   requestGarbageCollectionForTesting()
//                                     a full collection; without the engine's --expose-gc it
//                                     throws kGarbageCollectionNeedsExposeGcError instead
//   triggerFatalErrorForTesting()     ends the process through the engine's fatal-error path
//   runUntilIdle()                    runs the thread's due tasks until none is left
// A hidden key is the engine's API private symbol for the key text, so the same text reaches the
// same value from anywhere in the isolate. Wrong argument types throw the argument cursor's
// type error and do nothing.
//
// The module has no state. Threading: everything on the thread of the isolate that loads it.
#ifndef SRC_STARTUP_SCRIPT_UTILITY_MODULE_H_
#define SRC_STARTUP_SCRIPT_UTILITY_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

// The name under which the module is registered.
inline constexpr char kScriptUtilityModuleName[] = "brindlex_script_util";

inline constexpr std::string_view kGetHiddenValueName = "getHiddenValue";
inline constexpr std::string_view kSetHiddenValueName = "setHiddenValue";
inline constexpr std::string_view kDeleteHiddenValueName = "deleteHiddenValue";
inline constexpr std::string_view kGetObjectHashName = "getObjectHash";
inline constexpr std::string_view kTakeHeapSnapshotName = "takeHeapSnapshot";
inline constexpr std::string_view kRequestGarbageCollectionName =
    "requestGarbageCollectionForTesting";
inline constexpr std::string_view kTriggerFatalErrorName = "triggerFatalErrorForTesting";
inline constexpr std::string_view kRunUntilIdleName = "runUntilIdle";
inline constexpr std::string_view kGarbageCollectionNeedsExposeGcError =
    "requestGarbageCollectionForTesting needs the engine flag --expose-gc";
static_assert(kGetHiddenValueName.size() == 14 && kSetHiddenValueName.size() == 14 &&
              kDeleteHiddenValueName.size() == 17 && kGetObjectHashName.size() == 13 &&
              kTakeHeapSnapshotName.size() == 16 && kRequestGarbageCollectionName.size() == 34 &&
              kTriggerFatalErrorName.size() == 27 && kRunUntilIdleName.size() == 12);

// The module's initialisation, with the signature of a linked binding's register function:
// defines the eight functions on `exports`, in the order above. `module` and `priv` are unused.
void InitializeScriptUtilityModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);

}  // namespace brindlex

#endif  // SRC_STARTUP_SCRIPT_UTILITY_MODULE_H_
