/*
 * Gives the runtime's own scripts a handful of native helpers: values hidden on objects, identity
 * hashes, and controls over the heap, the task loop and a deliberate crash. The initialiser binds
 * plain C++ functions to names on the exports object, and the binding layer converts script
 * arguments to their parameter types. The hidden-value functions share one way of making keys,
 * while the collection and crash helpers are built around the engine's fatal-error behaviour.
 */
#include "src/startup/script_utility_module.h"

#include <v8-profiler.h>

#include <cstdint>
#include <memory>
#include <tuple>

#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"

namespace brindlex {
namespace {

// Get, set and delete all take their key from here, so they agree on the symbol. API privates are
// kept apart from Symbol.for(), so a script cannot obtain one by its text.
v8::Local<v8::Private> HiddenKey(v8::Isolate* isolate, v8::Local<v8::String> key) {
  return v8::Private::ForApi(isolate, key);
}

v8::Local<v8::Value> GetHiddenValue(v8::Isolate* isolate,
                                    v8::Local<v8::Object> object,
                                    v8::Local<v8::String> key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> hidden_key = HiddenKey(isolate, key);
  v8::Local<v8::Value> value;
  // A failed lookup counts as absence. A stored undefined and a missing key therefore look the
  // same to the caller.
  if (!object->HasPrivate(context, hidden_key).FromMaybe(false) ||
      !object->GetPrivate(context, hidden_key).ToLocal(&value)) {
    return v8::Undefined(isolate);
  }
  return value;
}

void SetHiddenValue(v8::Isolate* isolate,
                    v8::Local<v8::Object> object,
                    v8::Local<v8::String> key,
                    v8::Local<v8::Value> value) {
  std::ignore = object->SetPrivate(isolate->GetCurrentContext(), HiddenKey(isolate, key), value);
}

void DeleteHiddenValue(v8::Isolate* isolate,
                       v8::Local<v8::Object> object,
                       v8::Local<v8::String> key) {
  std::ignore = object->DeletePrivate(isolate->GetCurrentContext(), HiddenKey(isolate, key));
}

// The hash stays the same for the object's lifetime but is not guaranteed unique, so equal hashes
// do not prove that two objects are the same.
int32_t GetObjectHash(v8::Local<v8::Object> object) {
  return object->GetIdentityHash();
}

// The returned pointer can be dropped because the profiler owns the snapshot. Each call adds
// another, which holds memory until it is deleted through the profiler.
void TakeHeapSnapshot(v8::Isolate* isolate) {
  isolate->GetHeapProfiler()->TakeHeapSnapshot();
}

// The engine answers a collection request made without --expose-gc with a fatal error. The flag
// has no query of its own; what it does is give every new context a global gc function.
bool EngineExposesGarbageCollection(v8::Isolate* isolate) {
  v8::HandleScope handle_scope(isolate);
  // A fresh context is asked, not the current one, whose scripts may have defined or deleted a
  // global gc themselves.
  v8::Local<v8::Context> probe = v8::Context::New(isolate);
  v8::Local<v8::String> name = v8::String::NewFromUtf8Literal(isolate, "gc");
  v8::Local<v8::Value> gc;
  return probe->Global()->GetRealNamedProperty(probe, name).ToLocal(&gc) && gc->IsFunction();
}

void RequestGarbageCollectionForTesting(v8::Isolate* isolate) {
  // The check must come before the request: once the engine has been asked without the flag, there
  // is no exception left to throw.
  if (!EngineExposesGarbageCollection(isolate))
    return ScriptErrorThrower(isolate).ThrowError(kGarbageCollectionNeedsExposeGcError);
  isolate->RequestGarbageCollectionForTesting(v8::Isolate::kFullGarbageCollection);
}

// Two extensions that depend on each other: a context that asks for one of them cannot be made,
// and the engine's check on context creation ends the process through its fatal-error path.
constexpr char kFirstFatalExtension[] = "brindlex/fatal-error-first";
constexpr char kSecondFatalExtension[] = "brindlex/fatal-error-second";
// The extension objects keep pointers to these arrays rather than copies, so the arrays need
// static storage.
const char* kFirstFatalExtensionDependencies[] = {kSecondFatalExtension};
const char* kSecondFatalExtensionDependencies[] = {kFirstFatalExtension};

void TriggerFatalErrorForTesting(v8::Isolate* isolate) {
  v8::RegisterExtension(std::make_unique<v8::Extension>(kFirstFatalExtension, "", 1,
                                                        kFirstFatalExtensionDependencies));
  v8::RegisterExtension(std::make_unique<v8::Extension>(kSecondFatalExtension, "", 1,
                                                        kSecondFatalExtensionDependencies));
  // Naming the first extension is enough: it pulls in the second, which asks for the first again
  // while that one is still being installed.
  const char* wanted[] = {kFirstFatalExtension};
  v8::ExtensionConfiguration configuration(1, wanted);
  v8::Context::New(isolate, &configuration);
  // Reached only if context creation returns after all; the process still ends here.
  LOG(FATAL) << "the engine made a context with a cycle of extensions ";
}

void RunUntilIdle() {
  base::RunLoop().RunUntilIdle();
}

}  // namespace

// The order of these calls is the order in which Object.keys lists the functions. A leading
// isolate parameter is filled in by the binding layer, so scripts call takeHeapSnapshot() with no
// arguments.
void InitializeScriptUtilityModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8_helpers::Dictionary dictionary(isolate, exports);
  SetScriptMethod(dictionary, kGetHiddenValueName, &GetHiddenValue);
  SetScriptMethod(dictionary, kSetHiddenValueName, &SetHiddenValue);
  SetScriptMethod(dictionary, kDeleteHiddenValueName, &DeleteHiddenValue);
  SetScriptMethod(dictionary, kGetObjectHashName, &GetObjectHash);
  SetScriptMethod(dictionary, kTakeHeapSnapshotName, &TakeHeapSnapshot);
  SetScriptMethod(dictionary, kRequestGarbageCollectionName, &RequestGarbageCollectionForTesting);
  SetScriptMethod(dictionary, kTriggerFatalErrorName, &TriggerFatalErrorForTesting);
  SetScriptMethod(dictionary, kRunUntilIdleName, &RunUntilIdle);
}

}  // namespace brindlex
